// Generated messages for the mailboxes of the real-server tests: varied headers,
// subjects as encoded words in koi8-r and utf-8, lines that begin with ".", and
// messages of any size. Every message is stored with CRLF line ends and found again
// by its Message-ID (servers rename files and number messages their own way).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace corvane_test {

struct SeedMessage {
  std::string folder;      // "INBOX" or another folder, e.g. "Archive"
  std::string message_id;  // as in the Message-ID field, with its angle brackets
  std::string content;     // the whole message as stored, CRLF line ends
};

// One message: the given extra header lines (each ending in CRLF) and body.
SeedMessage MakeMessage(const std::string& folder, const std::string& id, const std::string& subject,
                        const std::string& extra_headers, const std::string& body);

// A body of about `bytes` bytes: lines of up to 76 characters, deterministic for a
// seed, with some lines that begin with "." and some that are just ".".
std::string FillerBody(size_t bytes, unsigned seed);

// The standard mailbox: six INBOX messages of every kind above, the last of them
// `big_bytes` long, and two messages in each of the folders "Archive" and "Sent Items".
std::vector<SeedMessage> StandardMessages(size_t big_bytes = 3 << 20);

// The message with the Message-ID in the text; null when none has it.
const SeedMessage* FindByMessageId(const std::vector<SeedMessage>& messages, const std::string& text);

// The body of a multi-line POP3 reply turned back into the message: the final ".\r\n"
// dropped and one leading "." taken from each line that has one.
std::string Unstuff(const std::string& reply_body);

}  // namespace corvane_test
