// The modal yes/no question.
#pragma once

namespace corvane {

// Shows message n with the buttons "yes" (message 134) and "no" (message 135). Gives 0
// for yes, 1 for no and -1 for Esc; callers take only 0 as yes.
int AskYesNo(int message_number);

}  // namespace corvane
