#include "plugin/shell/host_ui.h"

#include <cstdio>

#include "api/plugin_api.h"
#include "plugin/shell/break_event.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

const char* Msg(int n) {
  const char* text = Startup.GetMsg != nullptr ? Startup.GetMsg(Startup.ModuleNumber, n) : nullptr;
  return text != nullptr ? text : "";
}

int ShowError(const char* text) {
  // The user broke off the operation: what failed after that is what was asked for.
  if (BreakRaised()) return 0;
  if (Startup.Message == nullptr) {
    std::fprintf(stderr, "Corvane: %s\n", text);
    return 0;
  }
  const char* items[] = {Msg(13), text, Msg(11)};
  Startup.Message(Startup.ModuleNumber, FMSG_WARNING, nullptr, items, 3, 1);
  return 0;
}

void ReportFatalError(const char* operation) {
  char text[200];
  FormatText(text, sizeof(text),
             "An unhandled exception occured in %s. Program must be terminated.\r\n"
             "Please save your work and restart corvane.",
             operation);
  const char* title = "Corvane - Fatal error";
  // The bell stands for the system's beep; the host shows the box once the entry
  // point has returned, and writes the text to stderr at once.
  std::fputc('\a', stderr);
  if (Startup.ShowFatalError != nullptr) {
    Startup.ShowFatalError(title, text);
  } else {
    std::fprintf(stderr, "%s: %s\n", title, text);
  }
}

}  // namespace corvane
