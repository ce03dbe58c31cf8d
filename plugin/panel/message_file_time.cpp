/*
 * Gives a downloaded file its message's time, as both access and modification time, when the
 * UseMessageDate setting is on.
 */
#include "plugin/panel/message_file_time.h"

#include <cstdint>

#include "platform/file_time.h"
#include "plugin/shell/plugin_settings.h"

namespace corvane {

void SetMessageFileTime(const char* path, const FILETIME& time) {
  if (UseMessageDate == 0) return;
  // The two 32-bit halves of FILETIME are joined into the single 64-bit value the platform call
  // takes.
  uint64_t value = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  if (value == 0) return;
  platform::SetFileTimes(path, value, value);
}

}  // namespace corvane
