// The sample mail of the demo: a handful of realistic messages in INBOX and three more
// folders (a welcome note, Cyrillic mail in koi8-r, encoded-word subjects, a message
// with an attachment, a thread of replies, mailing-list posts, mail in UTF-8 with an
// emoji, ISO-8859-1, ISO-2022-JP and GB18030, a folder with a Cyrillic name), and the
// sample files a newcomer can send from the file panel.
#pragma once

#include <string>
#include <vector>

#include "tests/support/seed_messages.h"

namespace corvane_test {

// Every message with CRLF line ends, byte for byte as the server stores it.
std::vector<SeedMessage> DemoMessages();

// The shapes mail really comes in (multipart/alternative, mixed with attachments, an
// attached message, base64 and quoted-printable, several character sets, a broken
// boundary, a missing final boundary), from tests/mime/messages, in `folder`.
std::vector<SeedMessage> ShapeMessages(const std::string& folder);

// Writes the sample files into the folder (which must exist): hello.txt, a short plain
// text to send, and figures.csv.
void WriteDemoFiles(const std::string& folder);

}  // namespace corvane_test
