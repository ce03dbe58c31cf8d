/*
 * Picks the flush of a downloaded message's file.
 */
#include "plugin/panel/download_flush.h"

#include "plugin/panel/download_name.h"
#include "plugin/panel/flush_behind.h"

namespace corvane {

void ChooseDownloadFlush(MessageFileWriter* file, const char* path, bool move, bool view) {
  if (move) return;
  if (view) {
    file->NeverFlush();
  } else if (!PathExists(path)) {
    file->FlushBehindWhenFinished(&MessageCopyFlushes(), path);
  }
}

}  // namespace corvane
