// The IMAP4 response reader's pieces without a socket: the scan that decides when a
// response is complete, fed the same bytes at once and in small pieces (it must
// reach the same verdict at the same byte either way, as a server's packets fall
// where they like), and the literal location of a FETCH.
// The first byte sets the piece size; the rest is the response.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/require.h"
#include "plugin/net/imap_fetch_literal.h"
#include "plugin/net/imap_response_scan.h"

using corvane_fuzz::Require;

namespace {

int ScanInPieces(const char* response, int64_t used, int64_t piece, bool tagged, int64_t* examined) {
  corvane::ResponseScan scan;
  corvane::StartScan(&scan);
  int result = corvane::kResponseIncomplete;
  for (int64_t have = 0; have < used && result == corvane::kResponseIncomplete;) {
    have = have + piece < used ? have + piece : used;
    result = tagged ? corvane::ScanTagged(&scan, response, have, "CVL2")
                    : corvane::ScanUntagged(&scan, response, have);
  }
  *examined = scan.examined;
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int64_t piece = data[0] % 16 + 1;
  // As the session keeps it: the bytes and a zero after them.
  std::vector<char> response(data + 1, data + size);
  response.push_back('\0');
  const char* bytes = response.data();
  const int64_t used = static_cast<int64_t>(size - 1);

  for (bool tagged : {false, true}) {
    int64_t whole_at = 0;
    int64_t pieces_at = 0;
    const int whole = ScanInPieces(bytes, used, used > 0 ? used : 1, tagged, &whole_at);
    const int pieces = ScanInPieces(bytes, used, piece, tagged, &pieces_at);
    Require(whole == pieces);
    if (tagged && whole != corvane::kResponseIncomplete) Require(whole_at == pieces_at);
  }

  for (long number = 1; number <= 2; ++number) {
    corvane::FetchLiteral found;
    if (!corvane::FindFetchLiteral(bytes, used, number, &found)) continue;
    Require(found.offset <= used && found.arrived >= 0 && found.offset + found.arrived <= used);
    if (found.announced >= 0) Require(found.arrived <= found.announced);
  }
  return 0;
}
