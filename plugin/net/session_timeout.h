// The time-out of every network wait of a session: the plugin-wide Timeout setting in
// seconds, read anew at each call so that a changed setting takes effect at once.
#pragma once

#include <climits>

#include "plugin/shell/plugin_settings.h"

namespace corvane {

inline int SessionTimeoutMs() {
  long long ms = static_cast<long long>(Timeout.load()) * 1000;
  if (ms < 0) return 0;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace corvane
