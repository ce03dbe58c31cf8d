#include "plugin/compose/body_writer.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/text_conversion.h"
#include "plugin/compose/charset_conversion.h"
#include "plugin/compose/data_lines.h"
#include "plugin/compose/editor_text.h"
#include "plugin/compose/file_names.h"
#include "plugin/compose/header_encoding.h"
#include "plugin/compose/message_headers.h"
#include "plugin/compose/send_context.h"
#include "plugin/compose/text_line_splitter.h"
#include "plugin/shell/base64.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/progress.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Every byte of the source set as a byte of the target set, worked out once; or, when
// a byte map cannot do it (UTF-8 or another multi-byte set on either side, or a set
// without a character table), the two sets' names for converting whole lines with
// iconv.
struct ByteMap {
  unsigned char to[256];
  bool whole_lines = false;
  std::string from_set, to_set;
  // The source text is UTF-8; the text sent is UTF-8. A line is never cut inside one
  // of their characters.
  bool utf8_in = false, utf8_out = false;
  ByteMap(const CharsetTable* table, const char* source, const char* target) {
    utf8_in = IsUtf8(IconvName(source));
    if (NeedsIconv(table, source, target)) {
      whole_lines = true;
      from_set = IconvName(source);
      to_set = IconvName(target);
      for (int b = 0; b < 256; ++b) to[b] = static_cast<unsigned char>(b);
      utf8_out = IsUtf8(to_set);
      return;
    }
    bool same = true;
    for (int b = 0; b < 256; ++b) {
      to[b] = ConvertChar(table, static_cast<unsigned char>(b), source, target);
      same = same && to[b] == b;
    }
    utf8_out = same && utf8_in;
  }
  static bool IsUtf8(const std::string& name) {
    return CompareNoCase(name.c_str(), "utf-8") == 0 || CompareNoCase(name.c_str(), "utf8") == 0;
  }
  // The console's own text has no name of its own: on the UTF-8 page it is UTF-8.
  static std::string IconvName(const char* name) {
    if (name == nullptr || *name == '\0' || CompareNoCase(name, "us-ascii") == 0) return platform::ConsoleSetName();
    return name;
  }
  static bool Mapped(const CharsetTable* table, const char* name) {
    if (name == nullptr || *name == '\0' || CompareNoCase(name, "us-ascii") == 0) return !platform::ConsoleIsUtf8();
    const int index = FindCharset(table, name);
    return !platform::ConsoleIsUtf8() && index >= 0 && table->Entries[index].TableNumber >= 0;
  }
  static bool NeedsIconv(const CharsetTable* table, const char* source, const char* target) {
    if (source == nullptr || target == nullptr) return false;
    const std::string from = IconvName(source), to = IconvName(target);
    if (CompareNoCase(from.c_str(), to.c_str()) == 0) return false;
    // "us-ascii" (no conversion) on either side leaves the bytes as they are.
    if (CompareNoCase(source, "us-ascii") == 0 || CompareNoCase(target, "us-ascii") == 0) return false;
    if (Mapped(table, source) && Mapped(table, target)) return false;
    return platform::IsKnownCharset(from.c_str()) && platform::IsKnownCharset(to.c_str());
  }
};

// The progress window is drawn again after each block of the source rather than after
// each line: a drawing costs the host far more than a line costs to send.
class ProgressPace {
 public:
  explicit ProgressPace(Progress* progress) : progress_(progress) {}
  void Add(int64_t bytes) {
    done_ += bytes;
    if (drawn_ < 0 || done_ - drawn_ >= static_cast<int64_t>(kSourceBlock)) Draw();
  }
  // The last count, unless it is already shown.
  void Finish() {
    if (drawn_ != done_) Draw();
  }

 private:
  void Draw() {
    progress_->Update(done_);
    drawn_ = done_;
  }
  Progress* progress_;
  int64_t done_ = 0;
  int64_t drawn_ = -1;
};

struct BodyState {
  SendContext* send;
  OutgoingMessage* message;
  ByteMap map;
  ProgressPace pace;
};

bool IsTextKind(int kind) { return kind == kKindPlainText || kind == kKindHtmlText; }

// One source line, converted, sent as lines of at most kBodyLineMax characters. A CR
// or LF inside it (an editor line may hold one) ends a line as well, so that every
// line the server sees is one the dot-stuffing looked at.
bool SendTextLine(BodyState& state, const char* text, size_t length) {
  std::string whole;
  if (state.map.whole_lines) {
    platform::ConvertBetween(std::string_view(text, length), state.map.from_set.c_str(), state.map.to_set.c_str(),
                             &whole);
    text = whole.data();
    length = whole.size();
  }
  auto converted = [&](size_t i) { return static_cast<char>(state.map.to[static_cast<unsigned char>(text[i])]); };
  char line[kBodyLineMax + 2];
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < length && converted(end) != '\r' && converted(end) != '\n') ++end;
    size_t at = start;
    do {
      size_t piece = end - at < kBodyLineMax ? end - at : kBodyLineMax;
      if (state.map.utf8_out && piece < end - at) {
        const size_t whole = platform::Utf8CutLength(std::string_view(text + at, end - at), kBodyLineMax);
        if (whole > 0) piece = whole;
      }
      for (size_t i = 0; i < piece; ++i) line[i] = converted(at + i);
      line[piece] = '\r';
      line[piece + 1] = '\n';
      if (!SendDataLine(state.send, line, piece + 2)) return false;
      at += piece;
    } while (at < end);
    if (end == length) return true;
    start = end + 1;
    if (converted(end) == '\r' && start < length && converted(start) == '\n') ++start;
  }
}

bool WriteTextPartHeader(BodyState& state) {
  const OutgoingMessage* message = state.message;
  char line[200];
  FormatText(line, sizeof(line), "--%s\r\n", message->Boundary);
  if (!SendDataLine(state.send, "\r\n") || !SendDataLine(state.send, line)) return false;
  FormatText(line, sizeof(line), "Content-Type: %s; charset=%s\r\n",
             message->Kind == kKindPlainText ? "text/plain" : "text/html",
             DeclaredCharset(message->TargetCharset).c_str());
  if (!SendDataLine(state.send, line)) return false;
  FormatText(line, sizeof(line), "Content-Transfer-Encoding: %dbit\r\n", message->Bits);
  return SendDataLine(state.send, line) && SendDataLine(state.send, "\r\n");
}

bool WriteAttachmentPartHeader(BodyState& state, const char* source_name) {
  const OutgoingMessage* message = state.message;
  char line[200];
  FormatText(line, sizeof(line), "--%s\r\n", message->Boundary);
  if (!SendDataLine(state.send, "\r\n") || !SendDataLine(state.send, line)) return false;
  return WriteAttachmentHeaders(state.send, source_name) && SendDataLine(state.send, "\r\n");
}

bool WriteTextLines(BodyState& state, std::FILE* file) {
  if (file != nullptr) {
    TextLineSplitter lines(kBodyLineMax, state.map.utf8_in,
                           [&](const char* text, size_t length) { return SendTextLine(state, text, length); });
    std::unique_ptr<char[]> block(new char[kSourceBlock]);
    for (;;) {
      const size_t got = std::fread(block.get(), 1, kSourceBlock, file);
      if (got > 0 && !lines.Feed(block.get(), got)) return false;
      state.pace.Add(static_cast<int64_t>(got));
      if (got < kSourceBlock) break;
    }
    return lines.Finish();
  }
  const char* text;
  int length;
  for (int i = static_cast<int>(state.message->BodyStart); ReadEditorLine(i, &text, &length); ++i) {
    // The host's text is valid until the next editor request: sent from a copy.
    std::vector<char> copy(text, text + length);
    if (!SendTextLine(state, copy.data(), copy.size())) return false;
    state.pace.Add(length);
  }
  return true;
}

// Bytes to be sent as Base64 lines of kBase64Block bytes each; the last line holds what
// is left (none: an empty line).
class Base64Lines {
 public:
  explicit Base64Lines(SendContext* send) : send_(send) {}
  bool Add(const unsigned char* bytes, size_t count) {
    while (count > 0) {
      const size_t take = count < kBase64Block - held_ ? count : kBase64Block - held_;
      std::memcpy(line_bytes_ + held_, bytes, take);
      held_ += take;
      bytes += take;
      count -= take;
      if (held_ == kBase64Block && !SendLine()) return false;
    }
    return true;
  }
  bool Finish() { return SendLine(); }

 private:
  bool SendLine() {
    char line[Base64EncodedSize(kBase64Block) + 2];
    EncodeBase64(line_bytes_, held_, line, sizeof(line));
    AppendText(line, "\r\n");
    held_ = 0;
    return SendDataLine(send_, line);
  }
  SendContext* send_;
  unsigned char line_bytes_[kBase64Block];
  size_t held_ = 0;
};

// How much of a block converts by itself: up to its last line end, else up to the last
// whole UTF-8 character of UTF-8 text, else all of it. The rest waits for the next block.
size_t ConvertibleLength(const unsigned char* block, size_t count, bool utf8, bool last) {
  if (last) return count;
  for (size_t at = count; at > 0; --at) {
    if (block[at - 1] == '\n') return at;
  }
  if (!utf8) return count;
  return count - platform::Utf8UnfinishedTail(std::string_view(reinterpret_cast<const char*>(block), count));
}

// The body in Base64, read in blocks. Text is converted into the target set first: byte
// by byte through the map, or with iconv a block of whole lines at a time.
bool WriteBase64Lines(BodyState& state, std::FILE* file) {
  const bool text = state.message->Kind != kKindAttachment;
  const bool whole = text && state.map.whole_lines;
  Base64Lines lines(state.send);
  std::unique_ptr<unsigned char[]> block(new unsigned char[kSourceBlock]);
  size_t held = 0;  // bytes of the last block that wait for the rest of their line
  std::string converted;
  for (;;) {
    const size_t room = kSourceBlock - held;
    const size_t got = file != nullptr ? std::fread(block.get() + held, 1, room, file)
                                       : ReadEditorStream(&state.send->Editor, block.get() + held, room);
    const bool last = got < room;
    const size_t count = held + got;
    if (whole) {
      const size_t ready = ConvertibleLength(block.get(), count, state.map.utf8_in, last);
      converted.clear();
      platform::ConvertBetween(std::string_view(reinterpret_cast<const char*>(block.get()), ready),
                               state.map.from_set.c_str(), state.map.to_set.c_str(), &converted);
      if (!lines.Add(reinterpret_cast<const unsigned char*>(converted.data()), converted.size())) return false;
      held = count - ready;
      std::memmove(block.get(), block.get() + ready, held);
    } else {
      if (text) {
        for (size_t i = 0; i < count; ++i) block[i] = state.map.to[block[i]];
      }
      if (!lines.Add(block.get(), count)) return false;
    }
    state.pace.Add(static_cast<int64_t>(got));
    if (last) return lines.Finish();
  }
}

}  // namespace

int WriteBody(SendContext* send, std::FILE* file, OutgoingMessage* message, const char* source_name, int64_t size) {
  char editor_name[kEditorFileNameSize];
  if (source_name == nullptr) {
    EditorFileName(editor_name, sizeof(editor_name));
    source_name = editor_name;
  }
  if (size == 0) size = EditorTextSize();
  Progress progress(size > INT_MAX ? INT_MAX : static_cast<int>(size), source_name);
  BodyState state{send, message, ByteMap(send->Charsets, message->SourceCharset, message->TargetCharset),
                  ProgressPace(&progress)};
  if (file != nullptr && message->BodyStart != 0) fseeko(file, static_cast<off_t>(message->BodyStart), SEEK_SET);

  bool sent;
  if (IsTextKind(message->Kind)) {
    sent = (message->PartState != kStepTextPart || WriteTextPartHeader(state)) && WriteTextLines(state, file);
  } else {
    if (file == nullptr) StartEditorStream(&send->Editor, static_cast<int>(message->BodyStart));
    const bool part = message->PartState == kStepAttachment || message->PartState == kStepTextPart;
    sent = (!part || WriteAttachmentPartHeader(state, source_name)) && WriteBase64Lines(state, file);
  }
  if (sent) state.pace.Finish();
  if (!sent) {
    ShowError(send->Smtp ? send->Smtp->LastError() : Msg(164));
    return -1;
  }
  if (file != nullptr && std::ferror(file)) {
    ShowError(Msg(85));
    return -1;
  }
  return 0;
}

}  // namespace corvane
