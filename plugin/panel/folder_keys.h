// The keys of the IMAP4 folder list: a new folder, and renaming the folder under the
// cursor.
#pragma once

namespace corvane {

class Corvane;

void CreateFolder(Corvane* panel);
void RenameFolder(Corvane* panel);

}  // namespace corvane
