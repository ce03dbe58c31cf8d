// Settings page of the network time-out, quick views, resumed downloads, session logs
// and the IMAP4 folder list.
#pragma once

namespace corvane {

void ConnectionPage(const char* item_text);

}  // namespace corvane
