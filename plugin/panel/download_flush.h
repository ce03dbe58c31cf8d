// How the file of a downloaded message reaches the disk. A move waits for the disk
// before the server lets the message go. A copy under a new name is flushed behind the
// copy; a copy over a file that is there already waits for the disk, so that a flush
// that fails cannot cost the old file. A copy made for viewing, removed afterwards, is
// never flushed.
#pragma once

#include "plugin/panel/message_file_writer.h"

namespace corvane {

// For a message written beside `path` (the name it takes once complete).
void ChooseDownloadFlush(MessageFileWriter* file, const char* path, bool move, bool view);

}  // namespace corvane
