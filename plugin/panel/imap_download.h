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

inline constexpr int kDownloadStop = 0;         // nothing more can be fetched, or the user must act
inline constexpr int kDownloadDone = 1;
inline constexpr int kDownloadFailedGoOn = 2;   // this message failed; the next one may be fetched

// Fetches the item's message (its sequence number from the name, its size, its unique
// identifier from column C3) and writes it. A transfer cut short, with ResumeDownload
// on, leaves a hidden file that starts with the resume line; a complete one is normal
// and dated like the message. When moving (not in silent mode) a complete message is
// flagged \Deleted (and *marked set) only after its file was written whole, flushed to
// disk and closed, and only when it is as large as listed. A message that came short
// or not at all stays on the server; the user is told once, by its name. Gives one of
// the results above; every failure has been shown.
int DownloadImapMessage(IMAP* imap, const PluginPanelItem& item, const ImapDownload& download, bool* marked);

}  // namespace corvane
