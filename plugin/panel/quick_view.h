// The quick view: the header and the first lines (POP3) or bytes (IMAP4) of the
// message under the cursor, shown in the host's viewer or editor from a temporary
// file that is removed however the viewing ends.
#pragma once

namespace corvane {

class Corvane;

void QuickView(Corvane* panel, bool edit);

// Removes the quick-view files that a killed program left behind; those of programs
// still running stay.
void RemoveStaleQuickViewFiles();

}  // namespace corvane
