// The message fetches: the literals of FETCH responses cut out into Data. What the
// server announces as a literal's size is taken only as far as the bytes really came.
#include <climits>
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

}  // namespace

void IMAP::FreeData() {
  Data.Release();
  DataLength = 0;
}

bool IMAP::AppendData(const char* bytes, int64_t count) {
  if (count < 0 || count > static_cast<int64_t>(INT_MAX) - 1 - DataLength) {
    SetError(Msg(16));
    return false;
  }
  if (!Data.Resize(static_cast<size_t>(DataLength + count) + 1)) {
    SetError(Msg(16));
    return false;
  }
  memcpy(Data.data() + DataLength, bytes, static_cast<size_t>(count));
  DataLength += static_cast<int>(count);
  Data[DataLength] = '\0';
  return true;
}

const char* IMAP::FetchMessage(int number, int expected_size, const char* progress_title) {
  FreeData();
  if (!Connected || FetchText(number, "RFC822.HEADER", 0, 0, nullptr) != kImapOk) return nullptr;
  FetchLiteral literal{};
  const bool header_line = FindFetchLiteral(Response.data(), ResponseUsed, number, &literal);
  if (header_line && literal.malformed) {
    SetError(Msg(kImapLiteralMessage));
    return nullptr;
  }
  if (header_line && literal.announced >= 0 &&
      !AppendData(Response.data() + literal.offset, literal.arrived)) {
    return nullptr;
  }
  if (!AppendData("", 0)) return nullptr;  // a message without header is still a message

  int result = FetchText(number, "RFC822.TEXT", expected_size, 0, progress_title);
  if (result != kImapOk && ResponseUsed == 0) {
    FreeData();
    return nullptr;
  }
  if (!FindFetchLiteral(Response.data(), ResponseUsed, number, &literal)) {
    // No text came at all: what was fetched is not the whole message.
    Partial = 1;
    PartialSize = 0;
    return Data.data();
  }
  if (literal.malformed) {
    // Nothing of what follows can be trusted to be the text.
    FreeData();
    SetError(Msg(kImapLiteralMessage));
    return nullptr;
  }
  int64_t taken = 0;
  if (literal.announced >= 0) {
    taken = literal.arrived;
    // All the text is there even when the tagged line is missing; a literal shorter
    // than announced in a complete response is still not the whole text.
    if (taken == literal.announced) {
      result = kImapOk;
    } else if (result == kImapOk) {
      result = kImapConnectionFailed;
    }
    if (!AppendData(Response.data() + literal.offset, taken)) {
      FreeData();
      return nullptr;
    }
  }
  PartialSize = static_cast<int>(taken);
  Partial = result != kImapOk ? 1 : 0;
  if (!Partial && DataLength < expected_size) {
    // The server's literals were whole, yet the message is shorter than the size it
    // listed: the rest may still be had by a resume, and nothing may count it as done.
    Partial = 1;
    SetError(Msg(kImapShortMessage));
  }
  return Data.data();
}

const char* IMAP::FetchPreview(int number, int bytes, const char* progress_title) {
  FreeData();
  if (!Connected || FetchText(number, "RFC822.HEADER", 0, 0, nullptr) != kImapOk) return nullptr;
  FetchLiteral literal{};
  if (FindFetchLiteral(Response.data(), ResponseUsed, number, &literal) &&
      literal.announced >= 0 && !AppendData(Response.data() + literal.offset, literal.arrived)) {
    return nullptr;
  }
  if (!AppendData("", 0)) return nullptr;

  char items[40];
  FormatText(items, sizeof items, "BODY[TEXT]<0.%d>", bytes);
  if (FetchText(number, items, bytes, 0, progress_title) != kImapOk) {
    FreeData();
    return nullptr;
  }
  if (FindFetchLiteral(Response.data(), ResponseUsed, number, &literal)) {
    if (literal.malformed) {
      FreeData();
      SetError(Msg(kImapLiteralMessage));
      return nullptr;
    }
    if (literal.announced >= 0 && !AppendData(Response.data() + literal.offset, literal.arrived)) {
      FreeData();
      return nullptr;
    }
  }
  return Data.data();
}

const char* IMAP::FetchRange(int number, long offset, long length, const char* progress_title) {
  FreeData();
  if (!Connected) return nullptr;
  char items[64];
  FormatText(items, sizeof items, "BODY[TEXT]<%ld.%ld>", offset, length);
  const int total = length > INT_MAX ? INT_MAX : static_cast<int>(length);
  const int start = offset > INT_MAX ? INT_MAX : static_cast<int>(offset);
  int result = FetchText(number, items, total, start, progress_title);
  if (result != kImapOk && ResponseUsed == 0) return nullptr;
  FetchLiteral literal{};
  if (!FindFetchLiteral(Response.data(), ResponseUsed, number, &literal) ||
      literal.announced < 0) {
    if (literal.malformed) SetError(Msg(kImapLiteralMessage));
    return nullptr;
  }
  // A range cut off after its whole literal stays partial: the server never confirmed it.
  if (result == kImapOk && literal.arrived < literal.announced) result = kImapConnectionFailed;
  if (!AppendData(Response.data() + literal.offset, literal.arrived)) return nullptr;
  PartialSize = DataLength;
  Partial = result != kImapOk ? 1 : 0;
  return Data.data();
}

}  // namespace corvane
