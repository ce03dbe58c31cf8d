// APPEND: a whole message stored in a folder, sent as one literal of exactly its size
// once the server has asked for it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "plugin/net/imap.h"
#include "plugin/net/imap_arguments.h"
#include "plugin/net/modified_utf7.h"
#include "plugin/net/session_lock.h"
#include "plugin/net/session_timeout.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {

int IMAP::Append(const char* mailbox, const char* date_time, const char* bytes, size_t length) {
  if (!Connected) return kImapOk;
  char text[kImapCommandTextSize];
  CopyText(text, "APPEND ");
  bool ok = AppendQuoted(text, sizeof text, WireMailboxName(mailbox).c_str()) && AppendText(text, " (\\Seen)") > 0;
  if (ok && date_time[0] != '\0') ok = AppendChar(text, sizeof text, ' ') && AppendQuoted(text, sizeof text, date_time);
  if (ok) AppendFormat(text, sizeof text, " {%zu}", length);
  if (!ok || length > static_cast<size_t>(INT32_MAX)) return Refuse();

  SessionLock hold(Semaphore, Socket);
  if (!hold.held()) {
    SetError(Msg(22));
    return kImapConnectionFailed;
  }
  int result = SendCommand(text);
  if (result != kImapOk) return result;
  // The server asks for the literal with "+", or refuses the command at once; untagged
  // lines may come before either.
  // One read may bring several lines: each is looked at.
  bool asked = false;
  while (!asked) {
    result = ReadResponse(false, 0, 0, nullptr);
    if (result != kImapOk) return result;
    const size_t tag_length = std::strlen(Tag);
    for (int at = 0; at < ResponseUsed && !asked;) {
      const char* line = Response.data() + at;
      const size_t rest = static_cast<size_t>(ResponseUsed - at);
      if (line[0] == '+') {
        asked = true;
        break;
      }
      if (rest > tag_length && std::strncmp(line, Tag, tag_length) == 0 && line[tag_length] == ' ') {
        SetError("APPEND", Msg(151));
        return kImapNo;
      }
      const char* end = static_cast<const char*>(std::memchr(line, '\n', rest));
      if (end == nullptr) break;
      at += static_cast<int>(end - line) + 1;
    }
  }
  LogFile.Write(" > Sending: (the message)\r\n");
  size_t sent = 0;
  while (sent < length) {
    const int piece = static_cast<int>(std::min<size_t>(length - sent, kImapReceivePiece));
    if (Socket.Send(bytes + sent, piece, SessionTimeoutMs()) != piece) {
      Socket.Drop();
      SetError(Msg(22));
      return kImapConnectionFailed;
    }
    sent += static_cast<size_t>(piece);
  }
  if (Socket.Send("\r\n", 2, SessionTimeoutMs()) != 2) {
    Socket.Drop();
    SetError(Msg(22));
    return kImapConnectionFailed;
  }
  result = ReadResponse(true, 0, 0, nullptr);
  if (result == kImapNo || result == kImapBad) SetError("APPEND", Msg(151));
  return result;
}

}  // namespace corvane
