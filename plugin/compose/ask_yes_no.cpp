/*
 * Asks through the host's message box, giving -1 when the host offers no message function.
 */
#include "plugin/compose/ask_yes_no.h"

#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"

namespace corvane {

int AskYesNo(int message_number) {
  if (Startup.Message == nullptr) return -1;
  const char* items[] = {"", Msg(message_number), Msg(134), Msg(135)};
  return Startup.Message(Startup.ModuleNumber, 0, nullptr, items, 4, 2);
}

}  // namespace corvane
