/*
 * Sends QUIT and reports its failure only when deletions were still pending.
 */
#include "plugin/panel/pop3_quit.h"

#include "plugin/shell/host_ui.h"

namespace corvane {

void QuitPop3(MailClient* pop3) {
  const int pending = pop3->DeletesPending();
  if (pop3->Quit() == 0 && pending > 0) ShowError(pop3->LastError());
}

}  // namespace corvane
