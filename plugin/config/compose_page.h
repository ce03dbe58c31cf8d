// Settings page of composing: Cc and Bcc fields, header blocks and message scripts.
#pragma once

namespace corvane {

void ComposePage(const char* item_text);

}  // namespace corvane
