// The About box of the mailbox list.
#pragma once

namespace corvane {

void ShowAbout();

}  // namespace corvane
