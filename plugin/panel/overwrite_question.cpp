#include "plugin/panel/overwrite_question.h"

#include "api/plugin_api.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"

namespace corvane {

namespace {

int Ask(const char* name, const int* buttons, int button_count) {
  char line[1200];
  FormatMsg(line, sizeof(line), 55, "%s", name);
  const char* items[8] = {Msg(49), line, Msg(50)};
  for (int i = 0; i < button_count; ++i) items[3 + i] = Msg(buttons[i]);
  return Startup.Message(Startup.ModuleNumber, FMSG_WARNING, nullptr, items, 3 + button_count, button_count);
}

}  // namespace

OverwriteAnswer AskOverwrite(const char* name) {
  static constexpr int kButtons[] = {51, 52, 53, 54, 12};
  static constexpr OverwriteAnswer kAnswers[] = {OverwriteAnswer::kOverwrite, OverwriteAnswer::kOverwriteAll,
                                                 OverwriteAnswer::kSkip, OverwriteAnswer::kSkipAll};
  int chosen = Ask(name, kButtons, 5);
  return chosen >= 0 && chosen < 4 ? kAnswers[chosen] : OverwriteAnswer::kCancel;
}

OverwriteAnswer AskOverwriteOrResume(const char* name) {
  if (ResumeDownload != 0) {
    static constexpr int kButtons[] = {51, 183, 12};
    int chosen = Ask(name, kButtons, 3);
    if (chosen == 0) return OverwriteAnswer::kOverwrite;
    return chosen == 1 ? OverwriteAnswer::kResume : OverwriteAnswer::kCancel;
  }
  static constexpr int kButtons[] = {51, 12};
  return Ask(name, kButtons, 2) == 0 ? OverwriteAnswer::kOverwrite : OverwriteAnswer::kCancel;
}

}  // namespace corvane
