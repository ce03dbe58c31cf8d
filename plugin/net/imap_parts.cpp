// Fetching one part of a message: only the section asked for travels.
#include <cstring>

#include "plugin/net/imap.h"
#include "plugin/net/imap_fetch_literal.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// "The answer to FETCH announced a literal of impossible size."
constexpr int kImapLiteralMessage = 290;
// "The server sent fewer bytes than it announced for the message."
constexpr int kImapShortMessage = 291;

bool IsSection(const char* section) {
  if (section[0] == '\0') return false;
  for (const char* c = section; *c != '\0'; ++c) {
    if ((*c < '0' || *c > '9') && *c != '.') return false;
  }
  return true;
}

}  // namespace

const char* IMAP::FetchSection(int number, const char* section, int expected_size, const char* progress_title) {
  FreeData();
  if (!Connected) return nullptr;
  if (!IsSection(section)) {
    Refuse();
    return nullptr;
  }
  char items[64];
  FormatText(items, sizeof items, "BODY.PEEK[%s]", section);
  if (FetchText(number, items, expected_size, 0, progress_title) != kImapOk) return nullptr;
  FetchLiteral literal{};
  if (!FindFetchLiteral(Response.data(), ResponseUsed, number, &literal)) {
    // A part the server holds as NIL or "" is empty.
    return AppendData("", 0) ? Data.data() : nullptr;
  }
  if (literal.malformed) {
    SetError(Msg(kImapLiteralMessage));
    return nullptr;
  }
  if (literal.announced >= 0 && literal.arrived < literal.announced) {
    SetError(Msg(kImapShortMessage));
    return nullptr;
  }
  if (!AppendData(Response.data() + literal.offset, literal.announced >= 0 ? literal.arrived : 0)) return nullptr;
  return Data.data();
}

}  // namespace corvane
