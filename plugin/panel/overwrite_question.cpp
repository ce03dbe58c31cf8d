/*
 * Builds the warning dialog shown before a file is replaced and turns the index of the chosen
 * button into an OverwriteAnswer. Ask lays out the dialog's lines: a first line, the formatted
 * name, an extra line when the path is a symbolic link, a closing line, then one line per button,
 * the last button_count of them counting as buttons. The two public functions differ only in the
 * buttons they offer and in how the index maps back.
 */
#include "plugin/panel/overwrite_question.h"

#include <sys/stat.h>

#include "api/plugin_api.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"

namespace corvane {

namespace {

// lstat examines the link itself rather than its target, so a link to a missing file still counts;
// a null or absent path gives false.
bool IsSymbolicLink(const char* path) {
  struct stat info {};
  return path != nullptr && lstat(path, &info) == 0 && S_ISLNK(info.st_mode);
}

// A name that is a symbolic link gets a line of its own: overwriting replaces the
// link, and the user should know that the file it points to stays as it is.
int Ask(const char* name, const char* path, const int* buttons, int button_count) {
  // Nine slots fit the most lines Ask ever adds: four text lines plus the five buttons of
  // AskOverwrite.
  char line[1200];
  FormatMsg(line, sizeof(line), 55, "%s", name);
  const char* items[9] = {Msg(49), line};
  int count = 2;
  if (IsSymbolicLink(path)) items[count++] = Msg(305);
  items[count++] = Msg(50);
  for (int i = 0; i < button_count; ++i) items[count++] = Msg(buttons[i]);
  return Startup.Message(Startup.ModuleNumber, FMSG_WARNING, nullptr, items, count, button_count);
}

}  // namespace

OverwriteAnswer AskOverwrite(const char* name, const char* path) {
  static constexpr int kButtons[] = {51, 52, 53, 54, 12};
  static constexpr OverwriteAnswer kAnswers[] = {OverwriteAnswer::kOverwrite, OverwriteAnswer::kOverwriteAll,
                                                 OverwriteAnswer::kSkip, OverwriteAnswer::kSkipAll};
  int chosen = Ask(name, path, kButtons, 5);
  // Indices 0 to 3 map through kAnswers in the order of kButtons; the fifth button (index 4), Esc
  // and any other index give kCancel.
  return chosen >= 0 && chosen < 4 ? kAnswers[chosen] : OverwriteAnswer::kCancel;
}

OverwriteAnswer AskOverwriteOrResume(const char* name, const char* path) {
  if (ResumeDownload != 0) {
    static constexpr int kButtons[] = {51, 183, 12};
    int chosen = Ask(name, path, kButtons, 3);
    // Index 0 overwrites, 1 resumes, and anything else, Esc included, cancels.
    if (chosen == 0) return OverwriteAnswer::kOverwrite;
    return chosen == 1 ? OverwriteAnswer::kResume : OverwriteAnswer::kCancel;
  }
  static constexpr int kButtons[] = {51, 12};
  // Only the first button overwrites; every other result cancels.
  return Ask(name, path, kButtons, 2) == 0 ? OverwriteAnswer::kOverwrite : OverwriteAnswer::kCancel;
}

}  // namespace corvane
