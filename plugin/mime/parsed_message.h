// A whole message parsed with GMime: its header fields decoded for reading, its tree
// of parts, and the content of each part. Parsing never fails: what cannot be made
// sense of (a broken or missing boundary, a message cut short) ends up in the part
// where it stands, so a malformed message still shows whatever can be shown.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/mime/mime_part.h"

typedef struct _GMimeMessage GMimeMessage;
typedef struct _GMimeObject GMimeObject;

namespace corvane {

class ParsedMessage {
 public:
  explicit ParsedMessage(std::string_view bytes);
  ~ParsedMessage();
  ParsedMessage(const ParsedMessage&) = delete;
  ParsedMessage& operator=(const ParsedMessage&) = delete;

  // The message's body as a tree of parts.
  const MimePart& Body() const { return body_; }

  // Header fields decoded to UTF-8 (RFC 2047), each cut to kMimeMaxHeaderBytes;
  // empty when the message has none.
  std::string From() const { return Header(from_); }
  std::string To() const { return Header(to_); }
  std::string Cc() const { return Header(cc_); }
  std::string Subject() const { return Header(subject_); }
  // The Date field as a point in time; false when it is missing or not understood.
  bool Date(std::time_t* when) const;

  // A part's content with its transfer encoding undone: the bytes as they were sent.
  std::string Content(const MimePart& part) const;
  // An attached message (a message/rfc822 part) as it stands in this message.
  std::string MessageBytes(const MimePart& part) const;

 private:
  static std::string Header(const std::string& value);
  void Walk(GMimeObject* object, const std::string& section, int depth, MimePart* out);
  void WalkMessage(GMimeMessage* message, const std::string& prefix, int depth, MimePart* body);

  GMimeMessage* message_ = nullptr;
  MimePart body_;
  std::vector<GMimeObject*> objects_;
  std::string unparsed_;  // the bytes, when they hold no header block at all
  std::string from_, to_, cc_, subject_;
  std::time_t date_ = 0;
  bool has_date_ = false;
};

}  // namespace corvane
