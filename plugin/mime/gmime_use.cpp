/*
 * Runs GMime's one-time setup; concurrent first callers wait until it finishes.
 */
#include "plugin/mime/gmime_use.h"

#include <gmime/gmime.h>

#include <mutex>

namespace corvane {

void EnsureGMime() {
  static std::once_flag once;
  std::call_once(once, [] { g_mime_init(); });
}

}  // namespace corvane
