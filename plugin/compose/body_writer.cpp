#include "plugin/compose/body_writer.h"

#include <climits>
#include <cstring>
#include <vector>

#include "plugin/compose/charset_conversion.h"
#include "plugin/compose/data_lines.h"
#include "plugin/compose/editor_text.h"
#include "plugin/compose/file_names.h"
#include "plugin/compose/message_headers.h"
#include "plugin/compose/send_context.h"
#include "plugin/compose/source_lines.h"
#include "plugin/shell/base64.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/progress.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Every byte of the source set as a byte of the target set, worked out once.
struct ByteMap {
  unsigned char to[256];
  ByteMap(const CharsetTable* table, const char* source, const char* target) {
    for (int b = 0; b < 256; ++b) to[b] = ConvertChar(table, static_cast<unsigned char>(b), source, target);
  }
};

struct BodyState {
  SendContext* send;
  OutgoingMessage* message;
  ByteMap map;
  Progress* progress;
  int64_t done = 0;
};

bool IsTextKind(int kind) { return kind == kKindPlainText || kind == kKindHtmlText; }

// One source line, converted, sent as lines of at most kBodyLineMax characters. A CR
// or LF inside it (an editor line may hold one) ends a line as well, so that every
// line the server sees is one the dot-stuffing looked at.
bool SendTextLine(BodyState& state, const char* text, size_t length) {
  state.done += static_cast<int64_t>(length);
  state.progress->Update(state.done);
  auto converted = [&](size_t i) { return static_cast<char>(state.map.to[static_cast<unsigned char>(text[i])]); };
  char line[kBodyLineMax + 2];
  size_t start = 0;
  for (;;) {
    size_t end = start;
    while (end < length && converted(end) != '\r' && converted(end) != '\n') ++end;
    size_t at = start;
    do {
      size_t piece = end - at < kBodyLineMax ? end - at : kBodyLineMax;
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
             message->Kind == kKindPlainText ? "text/plain" : "text/html", message->TargetCharset);
  if (!SendDataLine(state.send, line)) return false;
  FormatText(line, sizeof(line), "Content-Transfer-Encoding: %dbit\r\n", message->Bits);
  return SendDataLine(state.send, line) && SendDataLine(state.send, "\r\n");
}

bool WriteAttachmentPartHeader(BodyState& state, const char* source_name) {
  const OutgoingMessage* message = state.message;
  char name[kEditorFileNameSize];
  QuotableFileName(BaseName(source_name), name, sizeof(name));
  char line[kEditorFileNameSize + 100];
  FormatText(line, sizeof(line), "--%s\r\n", message->Boundary);
  if (!SendDataLine(state.send, "\r\n") || !SendDataLine(state.send, line)) return false;
  FormatText(line, sizeof(line), "Content-Type: application/octet-stream; name=\"%s\"\r\n", name);
  ConvertHeaderLine(state.send, message, line);
  if (!SendDataLine(state.send, line) || !SendDataLine(state.send, "Content-Transfer-Encoding: Base64\r\n")) {
    return false;
  }
  FormatText(line, sizeof(line), "Content-Disposition: attachment; filename=\"%s\"\r\n", name);
  ConvertHeaderLine(state.send, message, line);
  return SendDataLine(state.send, line) && SendDataLine(state.send, "\r\n");
}

bool WriteTextLines(BodyState& state, std::FILE* file) {
  if (file != nullptr) {
    SourceLines lines(file, true);
    char text[kBodyLineMax + 1];
    size_t length;
    while (lines.Next(text, kBodyLineMax, &length)) {
      if (!SendTextLine(state, text, length)) return false;
    }
    return true;
  }
  const char* text;
  int length;
  for (int i = static_cast<int>(state.message->BodyStart); ReadEditorLine(i, &text, &length); ++i) {
    // The host's text is valid until the next editor request: sent from a copy.
    std::vector<char> copy(text, text + length);
    if (!SendTextLine(state, copy.data(), copy.size())) return false;
  }
  return true;
}

bool WriteBase64Lines(BodyState& state, std::FILE* file) {
  const bool convert = state.message->Kind != kKindAttachment;
  for (;;) {
    unsigned char block[kBase64Block];
    const size_t got = file != nullptr ? std::fread(block, 1, sizeof(block), file)
                                       : ReadEditorStream(&state.send->Editor, block, sizeof(block));
    if (convert) {
      for (size_t i = 0; i < got; ++i) block[i] = state.map.to[block[i]];
    }
    state.done += static_cast<int64_t>(got);
    state.progress->Update(state.done);
    char line[Base64EncodedSize(kBase64Block) + 2];
    EncodeBase64(block, got, line, sizeof(line));
    AppendText(line, "\r\n");
    if (!SendDataLine(state.send, line)) return false;
    if (got < sizeof(block)) return true;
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
                  &progress};
  if (file != nullptr && message->BodyStart != 0) fseeko(file, static_cast<off_t>(message->BodyStart), SEEK_SET);

  bool sent;
  if (IsTextKind(message->Kind)) {
    sent = (message->PartState != kStepTextPart || WriteTextPartHeader(state)) && WriteTextLines(state, file);
  } else {
    if (file == nullptr) StartEditorStream(&send->Editor, static_cast<int>(message->BodyStart));
    const bool part = message->PartState == kStepAttachment || message->PartState == kStepTextPart;
    sent = (!part || WriteAttachmentPartHeader(state, source_name)) && WriteBase64Lines(state, file);
  }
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
