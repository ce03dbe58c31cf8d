// Settings page of message file names, saved copies and file dates.
#pragma once

namespace corvane {

void FilesPage(const char* item_text);

}  // namespace corvane
