/*
 * Turns a socket's TLS state into user text. It gives a connect failure text that uses the
 * recorded TLS failure when there is one, returning true then, and a log line describing TLS that
 * is empty for clear text.
 */
#include "plugin/net/tls_session.h"

#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/text.h"

namespace corvane {

bool ConnectFailureText(const CVSocket& socket, int otherwise, char* text, size_t size) {
  if (socket.TlsFailure[0] == '\0') {
    CopyText(text, size, Msg(otherwise));
    return false;
  }
  FormatMsg(text, size, 361, "The secure connection could not be made: %s", socket.TlsFailure);
  return true;
}

void TlsLogLine(const CVSocket& socket, char* line, size_t size) {
  if (!socket.Encrypted()) {
    CopyText(line, size, "");
    return;
  }
  FormatText(line, size, "--- TLS: %s\n", socket.TlsDescription());
}

}  // namespace corvane
