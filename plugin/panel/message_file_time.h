// Downloaded files dated like their messages, when the UseMessageDate setting asks so.
#pragma once

#include "api/plugin_api.h"

namespace corvane {

// Sets the file's access and modification times to `time` (the message item's time).
// Does nothing when the setting is off or the message's date was unknown (time 0).
void SetMessageFileTime(const char* path, const FILETIME& time);

}  // namespace corvane
