// What a FETCH answer says of one message, by item name: its unique identifier, flags,
// size, arrival date and header text. Answers may come in any order and split over
// several responses; each is matched to its message by sequence number and UID.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/net/imap_value.h"

namespace corvane {

struct FetchedMessage {
  long number = 0;      // sequence number the answer names
  long uid = 0;         // 0 when the answer held no UID
  int64_t size = -1;    // RFC822.SIZE; -1 when absent
  bool has_flags = false;
  std::vector<std::string> flags;
  std::string internal_date;  // INTERNALDATE as written; empty when absent
  bool has_header = false;
  std::string header;   // RFC822.HEADER, BODY[HEADER] or BODY[HEADER.FIELDS (...)]

  bool HasFlag(const char* flag) const;
};

// True when the response is "* n FETCH (...)"; the items it holds overwrite those of
// *message (so split answers of one message add up), the others stay.
bool ReadFetchAnswer(const ImapResponse& response, FetchedMessage* message);

// The item of a FETCH answer by its name ("UID", "BODYSTRUCTURE", "BODY[1.MIME]"), in
// any case; null when the answer lacks it or is no FETCH answer.
const ImapValue* FetchItem(const ImapResponse& response, const char* name);

}  // namespace corvane
