// The shape of a message as the parts folder and the viewer see it: a tree of parts,
// each with its type, character set, transfer encoding, file name and the section
// number an IMAP4 server knows it by. It is built from a parsed message (GMime) or
// from an IMAP4 BODYSTRUCTURE, so that both kinds of mailbox show the same folder.
#pragma once

#include <string>
#include <vector>

namespace corvane {

// Limits that keep a hostile message from costing unbounded memory or stack. A
// message beyond them still shows what lies within them.
inline constexpr int kMimeMaxDepth = 24;       // nested multiparts and attached messages
inline constexpr int kMimeMaxParts = 1000;     // parts of one message, all levels
inline constexpr size_t kMimeMaxHeaderBytes = 16384;  // one header value as shown

struct MimePart {
  // "text/plain", lower case; "multipart/..." for containers, "message/rfc822" for an
  // attached message.
  std::string type;
  std::string charset;   // lower case, empty when not given
  std::string encoding;  // transfer encoding, lower case, empty for 7bit
  std::string file_name; // UTF-8, decoded; empty when the part names none
  // IMAP4 section ("1", "2.1"); empty for the body of a message that is not multipart
  // at the top (its section is then "1" as well: see SectionOf).
  std::string section;
  bool attachment = false;  // Content-Disposition: attachment
  long long size = -1;      // bytes as they travel (encoded), -1 when unknown
  // Attached message: its decoded Subject; the one child is its body.
  std::string subject;
  std::vector<MimePart> children;
  // Which object of the parsed message this part is (ParsedMessage only), else -1.
  int object = -1;

  bool IsMultipart() const { return type.rfind("multipart/", 0) == 0; }
  bool IsMessage() const { return type == "message/rfc822" || type == "message/global"; }
};

// Sections of the parts inside a body: children of a multipart body at `prefix` are
// prefix.1, prefix.2, ...; a body that is not multipart is prefix.1 (at the top,
// where prefix is empty, "1").
std::string ChildSection(const std::string& prefix, int index);

// The size a part has once its transfer encoding is undone, estimated from its
// encoded size (exact for 7bit, 8bit and binary).
long long DecodedSizeEstimate(const MimePart& part);

}  // namespace corvane
