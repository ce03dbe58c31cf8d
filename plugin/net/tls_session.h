// What the three sessions share about TLS: the text of a failed handshake and the
// session log's line naming the protocol version and cipher.
#pragma once

#include <cstddef>

#include "plugin/net/cv_socket.h"

namespace corvane {

// Message 361 with the socket's TLS failure when the last handshake failed; message
// `otherwise` when it did not. Gives true for a TLS failure.
bool ConnectFailureText(const CVSocket& socket, int otherwise, char* text, size_t size);

// "--- TLS: TLSv1.3 TLS_AES_256_GCM_SHA384\n" for an encrypted socket, else empty.
void TlsLogLine(const CVSocket& socket, char* line, size_t size);

}  // namespace corvane
