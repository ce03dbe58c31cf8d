// One IMAP4 message copied or moved into a file, or the rest of an interrupted one
// appended to its partial file.
#pragma once

#include "api/plugin_api.h"
#include "plugin/net/imap.h"

namespace corvane {

struct ImapDownload {
  const char* path;
  bool resume;  // append the text from `offset` on to the partial file at `path`
  long offset;
  bool move;
  int op_mode;
};

// Fetches the item's message (its sequence number from the name, its size, its unique
// identifier from column C3) and writes it. A transfer cut short, with ResumeDownload
// on, leaves a hidden file that starts with the resume line; a complete one is normal
// and dated like the message. When moving (not in silent mode) a complete message is
// flagged \Deleted (and *marked set) only after its file was written whole, flushed to
// disk and closed. Gives 1 to go on with the next item, 0 to stop after showing why.
int DownloadImapMessage(IMAP* imap, const PluginPanelItem& item, const ImapDownload& download, bool* marked);

}  // namespace corvane
