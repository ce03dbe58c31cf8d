// The record of one outgoing message while it is composed and sent: recipients and
// subject, content kind and transfer bits, source and target character sets, the step
// of a multipart message the next write performs, and what a header block added.
//
// Texts are in the console code page. The sending flow owns the record, clears it
// before use and releases what a header block added after each message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvane {

inline constexpr size_t kMessageTextSize = 512;  // To, Subject, CC, BCC
inline constexpr size_t kCharsetNameSize = 21;
inline constexpr size_t kBoundarySize = 50;
inline constexpr size_t kExtraHeaderSize = 512;
inline constexpr int kMaxExtraHeaders = 10;
inline constexpr int kMaxAttachments = 100;

// Kind: what Content-Type and Content-Transfer-Encoding are written.
inline constexpr int kKindPlainText = 1;   // text/plain, 7 or 8 bit
inline constexpr int kKindPlainBase64 = 2; // text/plain, Base64
inline constexpr int kKindAttachment = 3;  // application/octet-stream (multipart/mixed for a head)
inline constexpr int kKindHtmlText = 4;    // text/html, 7 or 8 bit
inline constexpr int kKindHtmlBase64 = 5;  // text/html, Base64

// PartState: the step the next write of the builder performs.
inline constexpr int kStepWhole = 0;       // session, envelope, headers, body, end, QUIT
inline constexpr int kStepHead = 1;        // session, envelope, headers, preamble
inline constexpr int kStepAttachment = 2;  // one attachment part
inline constexpr int kStepTextPart = 3;    // the text part of a multipart message
inline constexpr int kStepEnd = 4;         // closing delimiter, end of data, QUIT

struct OutgoingMessage {
  char To[kMessageTextSize] = {};       // recipients separated by ";"
  char Subject[kMessageTextSize] = {};
  char CC[kMessageTextSize] = {};
  char BCC[kMessageTextSize] = {};
  int Bits = 0;         // 7 or 8
  int Kind = 0;         // kKind...
  int SameForAll = 0;   // the remaining files go with these options, unasked
  int AnalyseEach = 0;  // ... each analysed on its own
  char SourceCharset[kCharsetNameSize] = {};  // empty: the console code page
  char TargetCharset[kCharsetNameSize] = {};
  int PartState = 0;
  char Boundary[kBoundarySize] = {};
  // Where the body begins: a byte offset in a file, a line index in the editor text.
  int64_t BodyStart = 0;
  // "Name: value" lines a header block added, and files it attached.
  std::unique_ptr<char[]> ExtraHeaders[kMaxExtraHeaders];
  int ExtraHeaderCount = 0;
  std::unique_ptr<char[]> Attachments[kMaxAttachments];
  int AttachmentCount = 0;
  // The user was told of a header line the block had to ignore: once per send, so a
  // batch of files with the same block shows the box once. Release keeps it.
  int IgnoredHeaderTold = 0;
};

// Empty texts, Kind 0, PartState 0, no extra header lines and no attachments.
void ClearOutgoingMessage(OutgoingMessage* message);

// Frees the extra header lines and the attachments and sets BodyStart to 0; the other
// fields keep their values.
void ReleaseOutgoingMessage(OutgoingMessage* message);

// Append a copy of the text; false (nothing added) when the list is full or memory
// runs out.
bool AddExtraHeader(OutgoingMessage* message, const char* line);
bool AddAttachment(OutgoingMessage* message, const char* file_name);

}  // namespace corvane
