/*
 * Reads the directive block that may open a file or the editor text and applies it to the outgoing
 * record. Both readers take the markers from the settings. They require the first trimmed line to
 * begin with the start marker, then pass each later trimmed line to ApplyDirective until one
 * begins with the end marker. ApplyDirective hands the line to the set, header or attach handler,
 * which writes into the record after ConvertDetected. Directives act in block order, so a header
 * line expands the fields as earlier set lines left them.
 */
#include "plugin/compose/message_template.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/code_page.h"
#include "platform/text_conversion.h"

#include "plugin/compose/charset_conversion.h"
#include "plugin/compose/editor_text.h"
#include "plugin/compose/send_context.h"
#include "plugin/compose/source_lines.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// "Header line ignored: its name holds a blank, a colon or non-ASCII:"
constexpr int kIgnoredHeaderLine = 268;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Compares over the prefix's length only and in any case, so markers and keywords match as
// prefixes of longer text.
bool StartsWithNoCase(const char* text, const char* prefix) {
  return CompareNoCaseN(text, prefix, std::strlen(prefix)) == 0;
}

// The text after `keyword` with its leading blanks skipped, in a trimmed copy.
void TrimmedRest(const char* text, char* out, size_t capacity) {
  CopyText(out, capacity, text);
  TrimLine(out);
}

// Header names a block may not set: they belong to the envelope or to the builder.
bool IsRefusedHeaderName(const char* name) {
  static const char* const kRefused[] = {"from", "to", "cc", "bcc", "subject", "received", "mime-version",
                                         "content-type", "content-transfer-encoding", "x-mailer"};
  for (const char* refused : kRefused) {
    if (CompareNoCase(name, refused) == 0) return true;
  }
  return false;
}

// A field name is printable ASCII without blanks or a colon; anything else would not
// read as one header line.
bool IsFieldName(const char* name) {
  // An empty name is refused, so "header = value" is dropped with the warning.
  if (*name == '\0') return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != '\0'; ++p) {
    // Bytes 0x20 and below cover space, tab and control characters, CR and LF included;
    // "X-Project" passes, "X Project" fails.
    if (*p <= 0x20 || *p >= 0x7F || *p == ':') return false;
  }
  return true;
}

void ApplySet(SendContext* send, const char* rest, OutgoingMessage* message) {
  struct Field {
    const char* keyword;
    char* value;
  } const fields[] = {
      {"%to%", message->To}, {"%cc%", message->CC}, {"%bcc%", message->BCC}, {"%subj%", message->Subject}};
  for (const Field& field : fields) {
    if (!StartsWithNoCase(rest, field.keyword)) continue;
    char value[kTemplateLineMax + 1];
    TrimmedRest(rest + std::strlen(field.keyword), value, sizeof(value));
    const char* start = value[0] == '=' ? value + 1 : value;
    char stored[kTemplateLineMax + 1];
    TrimmedRest(start, stored, sizeof(stored));
    // A later set of the same field replaces the earlier value, and the conversion runs on the
    // stored copy within the field's size.
    CopyText(field.value, kMessageTextSize, stored);
    ConvertDetected(send, field.value, kMessageTextSize);
    return;
  }
}

// The value with %to%, %cc%, %bcc% and %subj% replaced by the record's fields.
void ExpandValue(const char* value, const OutgoingMessage* message, char* out, size_t capacity) {
  struct Field {
    const char* keyword;
    const char* value;
  } const fields[] = {
      {"%to%", message->To}, {"%cc%", message->CC}, {"%bcc%", message->BCC}, {"%subj%", message->Subject}};
  for (const char* p = value; *p != '\0';) {
    bool replaced = false;
    for (const Field& field : fields) {
      if (StartsWithNoCase(p, field.keyword)) {
        AppendText(out, capacity, field.value);
        p += std::strlen(field.keyword);
        replaced = true;
        break;
      }
    }
    if (!replaced) AppendChar(out, capacity, *p++);
  }
}

// A header line whose name could not be sent as one: the box names the line, once a
// send, since the user may otherwise never learn why the header is missing.
void TellIgnoredHeader(const char* line, OutgoingMessage* message) {
  if (message->IgnoredHeaderTold != 0) return;
  message->IgnoredHeaderTold = 1;
  const char* items[] = {Msg(13), Msg(kIgnoredHeaderLine), line, Msg(11)};
  Startup.Message(Startup.ModuleNumber, FMSG_WARNING, nullptr, items, 4, 1);
}

// Splits at the first "=", so a value may itself hold "="; text without one is dropped. The
// warning quotes the whole directive line.
void ApplyHeader(SendContext* send, const char* directive, const char* rest, OutgoingMessage* message) {
  const char* equals = std::strchr(rest, '=');
  if (equals == nullptr) return;
  char name[kTemplateLineMax + 1];
  CopyTextN(name, sizeof(name), rest, static_cast<size_t>(equals - rest));
  TrimLine(name);
  char value[kTemplateLineMax + 1];
  TrimmedRest(equals + 1, value, sizeof(value));
  if (!IsFieldName(name)) {
    TellIgnoredHeader(directive, message);
    return;
  }
  // Refused names and a full list are dropped without a warning, unlike a malformed name.
  if (IsRefusedHeaderName(name) || message->ExtraHeaderCount >= kMaxExtraHeaders) return;
  char line[kExtraHeaderSize] = {};
  CopyText(line, name);
  // A name of 500 characters or more is stored alone, without ": " and value.
  if (std::strlen(name) < 500) {
    AppendText(line, ": ");
    ExpandValue(value, message, line, sizeof(line));
  }
  ConvertDetected(send, line, sizeof(line));
  AddExtraHeader(message, line);
}

// ApplyDirective passes the text after "attach" untrimmed, so it is trimmed here; an empty name or
// a full list adds nothing.
void ApplyAttach(SendContext* send, const char* rest, OutgoingMessage* message) {
  char name[kTemplateLineMax + 1];
  TrimmedRest(rest, name, sizeof(name));
  if (message->AttachmentCount >= kMaxAttachments || name[0] == '\0') return;
  ConvertDetected(send, name, sizeof(name));
  AddAttachment(message, name);
}

}  // namespace

// Only trailing CR and LF are stripped: "  set x\r\n" becomes "set x". The memmove carries the
// terminator along (length + 1 bytes).
void TrimLine(char* line) {
  size_t start = 0;
  while (IsBlank(line[start])) ++start;
  size_t length = std::strlen(line + start);
  std::memmove(line, line + start, length + 1);
  while (length > 0 && (IsBlank(line[length - 1]) || line[length - 1] == '\r' || line[length - 1] == '\n')) {
    line[--length] = '\0';
  }
}

void ReadBlockMarkers(char (&start)[kMarkerSize], char (&end)[kMarkerSize]) {
  ReadString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "StartBlock", start, "%start%", sizeof(start));
  ReadString(HKEY_CURRENT_USER_ROOT, CommonPath, "", "EndBlock", end, "%end%", sizeof(end));
}

// Checked in this order by prefix; a line beginning with none of the three words has no effect.
// For "set" and "header" the handler gets the rest already trimmed.
void ApplyDirective(SendContext* send, const char* line, OutgoingMessage* message) {
  char rest[kTemplateLineMax + 1];
  if (StartsWithNoCase(line, "set")) {
    TrimmedRest(line + 3, rest, sizeof(rest));
    ApplySet(send, rest, message);
  } else if (StartsWithNoCase(line, "header")) {
    TrimmedRest(line + 6, rest, sizeof(rest));
    ApplyHeader(send, line, rest, message);
  } else if (StartsWithNoCase(line, "attach")) {
    ApplyAttach(send, line + 6, message);
  }
}

// Only entries 2 up to kCharsetCount are compared with the detected table number, and the first
// match decides. No match, a negative detection, a missing table or host function, or empty text
// leave the text as it is.
void ConvertDetected(SendContext* send, char* text, size_t capacity) {
  const CharsetTable* table = send->Charsets;
  const int length = static_cast<int>(std::strlen(text));
  if (table == nullptr || length == 0 || capacity == 0 || Startup.CharTable == nullptr) return;
  const int detected = Startup.CharTable(FCT_DETECT, text, length);
  if (detected < 0) return;
  for (int i = 2; i < kCharsetCount; ++i) {
    if (table->Entries[i].TableNumber != detected) continue;
    if (!platform::ConsoleIsUtf8()) {
      ConvertText(table, text, table->Entries[i].Name);
      return;
    }
    // The byte maps lead into an 8-bit page; UTF-8 needs the whole conversion, and
    // its longer text is cut between characters where the field ends.
    std::string utf8;
    if (!platform::ConvertBetween(std::string_view(text, static_cast<size_t>(length)), table->Entries[i].Name,
                                  "UTF-8", &utf8)) {
      return;
    }
    // capacity - 1 keeps one byte for the terminator written below.
    const size_t keep = platform::Utf8CutLength(utf8, capacity - 1);
    std::memcpy(text, utf8.data(), keep);
    text[keep] = '\0';
    return;
  }
}

// Without the start marker on the first trimmed line nothing is applied, and the file is rewound
// so its first byte begins the body.
void ReadHeaderBlock(SendContext* send, std::FILE* file, OutgoingMessage* message) {
  char start[kMarkerSize], end[kMarkerSize];
  ReadBlockMarkers(start, end);
  SourceLines lines(file, false);
  char line[kTemplateLineMax + 1];
  size_t length;
  bool has_block = lines.Next(line, kTemplateLineMax, &length);
  if (has_block) {
    TrimLine(line);
    has_block = StartsWithNoCase(line, start);
  }
  if (!has_block) {
    fseeko(file, 0, SEEK_SET);
    message->BodyStart = 0;
    return;
  }
  bool ended = false;
  while (lines.Next(line, kTemplateLineMax, &length)) {
    TrimLine(line);
    if (StartsWithNoCase(line, end)) {
      ended = true;
      break;
    }
    ApplyDirective(send, line, message);
  }
  // Without an end marker the whole file was the block: the body is empty.
  message->BodyStart = ended ? lines.Position() : static_cast<int64_t>(ftello(file));
  // The position is set explicitly, so the caller's next read starts at the body.
  fseeko(file, static_cast<off_t>(message->BodyStart), SEEK_SET);
}

// BodyStart stays 0 unless a line begins with the end marker; an end marker at index 4 gives 5,
// the first body line. A first line without the start marker ends the scan with nothing applied.
void ReadEditorHeaderBlock(SendContext* send, OutgoingMessage* message) {
  char start[kMarkerSize], end[kMarkerSize];
  ReadBlockMarkers(start, end);
  message->BodyStart = 0;
  const char* text;
  int length;
  char line[kTemplateLineMax + 1];
  for (int i = 0; ReadEditorLine(i, &text, &length); ++i) {
    CopyTextN(line, sizeof(line), text, static_cast<size_t>(length));
    TrimLine(line);
    if (i == 0 && !StartsWithNoCase(line, start)) return;
    if (StartsWithNoCase(line, end)) {
      message->BodyStart = i + 1;
      return;
    }
    ApplyDirective(send, line, message);
  }
}

}  // namespace corvane
