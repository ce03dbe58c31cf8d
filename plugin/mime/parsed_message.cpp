/*
 * Parses message bytes with GMime and describes them as a MimePart tree. The constructor reads the
 * address, subject and date fields, then WalkMessage and Walk fill body_ recursively. Each GMime
 * object is recorded in objects_, and its index is stored in MimePart::object. Content and
 * MessageBytes later use that index to reach the object again and return its decoded bytes, or the
 * serialized bytes of an attached message. The objects belong to message_, which is released in
 * the destructor, so the indexes are meaningful only while this ParsedMessage lives. Bytes that do
 * not parse become one text body.
 */
#include "plugin/mime/parsed_message.h"

#include <gmime/gmime.h>

#include <cstring>

#include "plugin/mime/gmime_use.h"
#include "plugin/mime/transfer_decoding.h"

namespace corvane {

namespace {

std::string Lower(const char* text) {
  std::string out = text != nullptr ? text : "";
  // g_ascii_tolower changes only ASCII letters; other bytes pass unchanged.
  for (char& c : out) c = static_cast<char>(g_ascii_tolower(c));
  return out;
}

std::string TypeOf(GMimeObject* object) {
  GMimeContentType* type = g_mime_object_get_content_type(object);
  // A part without a content type is taken as plain text.
  if (type == nullptr) return "text/plain";
  char* text = g_mime_content_type_get_mime_type(type);
  std::string result = Lower(text);
  g_free(text);
  return result;
}

std::string Addresses(InternetAddressList* list) {
  if (list == nullptr || internet_address_list_length(list) == 0) return "";
  // FALSE asks for the display form rather than the encoded header form; the string is allocated
  // and freed below.
  char* text = internet_address_list_to_string(list, nullptr, FALSE);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

std::string Text(const char* text) { return text != nullptr ? text : ""; }

// The bytes a stream holds from its start to its end, without moving it for others.
std::string StreamBytes(GMimeStream* stream) {
  std::string bytes;
  if (stream == nullptr) return bytes;
  // The stream is reset before reading, so the bytes start at its beginning, and reset after, so
  // the next reader also starts there.
  g_mime_stream_reset(stream);
  char buffer[65536];
  for (;;) {
    ssize_t n = g_mime_stream_read(stream, buffer, sizeof buffer);
    // Zero marks the end and a negative count an error; both stop the read.
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  g_mime_stream_reset(stream);
  return bytes;
}

}  // namespace

ParsedMessage::ParsedMessage(std::string_view bytes) {
  EnsureGMime();
  GMimeStream* stream =
      g_mime_stream_mem_new_with_buffer(bytes.empty() ? "" : bytes.data(), bytes.size());
  GMimeParser* parser = g_mime_parser_new_with_stream(stream);
  g_object_unref(stream);
  g_mime_parser_set_format(parser, GMIME_FORMAT_MESSAGE);
  message_ = g_mime_parser_construct_message(parser, nullptr);
  g_object_unref(parser);
  // A message without header fields counts as not parsed, so headerless text shows as a single
  // text body.
  if (message_ != nullptr && g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(message_))) == 0) {
    g_object_unref(message_);
    message_ = nullptr;
  }
  if (message_ == nullptr) {
    // Not even a header block: the bytes are shown as one text.
    unparsed_ = std::string(bytes);
    // The unparsed body keeps object −1; Content recognises it by its address instead.
    body_.type = "text/plain";
    body_.section = "1";
    body_.size = static_cast<long long>(bytes.size());
    return;
  }
  from_ = Addresses(g_mime_message_get_from(message_));
  to_ = Addresses(g_mime_message_get_to(message_));
  cc_ = Addresses(g_mime_message_get_cc(message_));
  subject_ = Text(g_mime_message_get_subject(message_));
  if (GDateTime* date = g_mime_message_get_date(message_)) {
    date_ = static_cast<std::time_t>(g_date_time_to_unix(date));
    has_date_ = true;
  }
  WalkMessage(message_, "", 0, &body_);
}

ParsedMessage::~ParsedMessage() {
  if (message_ != nullptr) g_object_unref(message_);
}

std::string ParsedMessage::Header(const std::string& value) {
  std::string shown = value;
  CutUtf8(&shown, kMimeMaxHeaderBytes);
  return shown;
}

bool ParsedMessage::Date(std::time_t* when) const {
  // `when` is left untouched when the message has no date.
  if (has_date_) *when = date_;
  return has_date_;
}

void ParsedMessage::WalkMessage(GMimeMessage* message, const std::string& prefix, int depth, MimePart* body) {
  GMimeObject* top = g_mime_message_get_mime_part(message);
  if (top == nullptr) {
    body->type = "text/plain";
    body->section = ChildSection(prefix, 1);
    body->size = 0;
    return;
  }
  // A multipart top takes the prefix itself, so its children become prefix.1, prefix.2 and so on.
  // A single-part top is prefix.1. For an attached message at "2", a multipart body gives children
  // "2.1" and "2.2"; a plain body is "2.1".
  Walk(top, GMIME_IS_MULTIPART(top) ? prefix : ChildSection(prefix, 1), depth, body);
}

void ParsedMessage::Walk(GMimeObject* object, const std::string& section, int depth, MimePart* out) {
  out->type = TypeOf(object);
  out->section = section;
  // The index is taken before any children are walked, so a parent's index is always lower than
  // its children's.
  out->object = static_cast<int>(objects_.size());
  objects_.push_back(object);
  if (GMimeContentDisposition* disposition = g_mime_object_get_content_disposition(object)) {
    out->attachment = g_mime_content_disposition_is_attachment(disposition) != FALSE;
  }
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int count = g_mime_multipart_get_count(multipart);
    if (count == 0) {
      // No boundary was found: what stands before it is all there is, shown as text.
      const char* preamble = g_mime_multipart_get_prologue(multipart);
      out->type = "text/plain";
      out->size = preamble != nullptr ? static_cast<long long>(std::strlen(preamble)) : 0;
      return;
    }
    // A multipart at kMimeMaxDepth shows with no children.
    for (int i = 0; i < count && depth < kMimeMaxDepth; ++i) {
      // objects_ is shared by the whole walk, so this caps the parts of all levels together.
      if (static_cast<int>(objects_.size()) >= kMimeMaxParts) break;
      MimePart child;
      Walk(g_mime_multipart_get_part(multipart, i), ChildSection(section, i + 1), depth + 1, &child);
      out->children.push_back(std::move(child));
    }
    return;
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
    // Without an inner message the part keeps only its type, section and object.
    if (inner == nullptr) return;
    out->subject = Header(Text(g_mime_message_get_subject(inner)));
    out->file_name = Text(g_mime_object_get_content_disposition_parameter(object, "filename"));
    if (depth < kMimeMaxDepth && static_cast<int>(objects_.size()) < kMimeMaxParts) {
      MimePart body;
      WalkMessage(inner, section, depth + 1, &body);
      out->children.push_back(std::move(body));
    }
    return;
  }
  if (!GMIME_IS_PART(object)) return;
  GMimePart* part = GMIME_PART(object);
  out->charset = Lower(g_mime_object_get_content_type_parameter(object, "charset"));
  GMimeContentEncoding encoding = g_mime_part_get_content_encoding(part);
  // DEFAULT means no transfer encoding was given, so the encoding stays empty, matching 7bit.
  if (encoding != GMIME_CONTENT_ENCODING_DEFAULT) out->encoding = Lower(g_mime_content_encoding_to_string(encoding));
  out->file_name = Text(g_mime_part_get_filename(part));
  if (GMimeDataWrapper* content = g_mime_part_get_content(part)) {
    // The size is that of the stored, still-encoded stream.
    out->size = static_cast<long long>(g_mime_stream_length(g_mime_data_wrapper_get_stream(content)));
  } else {
    out->size = 0;
  }
}

std::string ParsedMessage::Content(const MimePart& part) const {
  // Only body_ itself matches, not a copy of it.
  if (message_ == nullptr && &part == &body_) return unparsed_;
  // Parts with no object (−1), or with an index outside this message, give empty content.
  if (message_ == nullptr || part.object < 0 || part.object >= static_cast<int>(objects_.size())) return "";
  GMimeObject* object = objects_[static_cast<size_t>(part.object)];
  // A multipart's content is its prologue, the same text Walk sizes when no boundary was found.
  if (GMIME_IS_MULTIPART(object)) {
    const char* preamble = g_mime_multipart_get_prologue(GMIME_MULTIPART(object));
    return preamble != nullptr ? preamble : "";
  }
  if (!GMIME_IS_PART(object)) return "";
  GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(object));
  if (content == nullptr) return "";
  // The stored bytes are still encoded; the one decoder serves IMAP4 sections as well.
  return DecodeTransfer(StreamBytes(g_mime_data_wrapper_get_stream(content)), part.encoding);
}

std::string ParsedMessage::MessageBytes(const MimePart& part) const {
  if (message_ == nullptr || part.object < 0 || part.object >= static_cast<int>(objects_.size())) return "";
  GMimeObject* object = objects_[static_cast<size_t>(part.object)];
  if (!GMIME_IS_MESSAGE_PART(object)) return "";
  GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
  if (inner == nullptr) return "";
  GMimeStream* out = g_mime_stream_mem_new();
  // The attached message is written back out as bytes to a memory stream.
  g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, out);
  GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out));
  // The byte array belongs to the stream, so it is copied before the stream is released.
  std::string bytes(reinterpret_cast<const char*>(array->data), array->len);
  g_object_unref(out);
  return bytes;
}

}  // namespace corvane
