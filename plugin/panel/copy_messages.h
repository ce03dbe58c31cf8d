// Copying or moving messages of an IMAP4 folder into another folder of the server.
#pragma once

namespace corvane {

class Corvane;

// Asks for the folder, then copies the selected messages (when more than one is
// selected) or the one under the cursor; moving flags each copied message \Deleted
// and expunges them at the end. Stops at the first failure, which is shown; the
// messages handled before it lose their selection.
void CopyMessagesToFolder(Corvane* panel, bool move);

}  // namespace corvane
