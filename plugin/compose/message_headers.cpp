#include "plugin/compose/message_headers.h"

#include <cstdarg>
#include <cstring>

#include "plugin/compose/charset_conversion.h"
#include "plugin/compose/data_lines.h"
#include "plugin/compose/date_header.h"
#include "plugin/compose/editor_text.h"
#include "plugin/compose/file_names.h"
#include "plugin/compose/recipients.h"
#include "plugin/net/protocol_text.h"
#include "plugin/panel/corvane.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr size_t kHeaderLineSize = 1100;

bool SendConverted(Corvane* panel, const OutgoingMessage* message, char* line) {
  ConvertHeaderLine(panel, message, line);
  return SendDataLine(panel, line);
}

bool WriteHeader(Corvane* panel, const OutgoingMessage* message, bool convert, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

bool WriteHeader(Corvane* panel, const OutgoingMessage* message, bool convert, const char* format, ...) {
  char line[kHeaderLineSize];
  va_list args;
  va_start(args, format);
  FormatTextV(line, sizeof(line), format, args);
  va_end(args);
  if (convert) ConvertHeaderLine(panel, message, line);
  return SendDataLine(panel, line);
}

// "To: entry" for one entry; for several "To: " and then one folded line per entry,
// every entry but the last keeping its semicolon.
bool WriteRecipients(Corvane* panel, const OutgoingMessage* message, const char* name, const char* list) {
  const bool several = std::strchr(list, ';') != nullptr;
  char line[kHeaderLineSize];
  if (several && !WriteHeader(panel, message, false, "%s: \r\n", name)) return false;
  const char* cursor = list;
  char entry[kMessageTextSize];
  bool have = NextRecipientEntry(&cursor, entry, sizeof(entry));
  while (have) {
    char next[kMessageTextSize];
    const bool more = NextRecipientEntry(&cursor, next, sizeof(next));
    if (several) {
      FormatText(line, sizeof(line), " %s%s\r\n", entry, more ? ";" : "");
    } else {
      FormatText(line, sizeof(line), "%s: %s\r\n", name, entry);
    }
    if (!SendConverted(panel, message, line)) return false;
    CopyText(entry, next);
    have = more;
  }
  return true;
}

bool WriteContentLines(Corvane* panel, const OutgoingMessage* message, const char* source_name) {
  if (message->PartState == kStepHead) {
    return WriteHeader(panel, message, false, "Content-Type: multipart/mixed; boundary=\"%s\"\r\n", message->Boundary);
  }
  const char* charset = message->TargetCharset;
  switch (message->Kind) {
    case kKindPlainText:
    case kKindHtmlText:
      return WriteHeader(panel, message, false, "Content-Type: %s; charset=%s\r\n",
                         message->Kind == kKindPlainText ? "text/plain" : "text/html", charset) &&
             WriteHeader(panel, message, false, "Content-Transfer-Encoding: %dbit\r\n", message->Bits);
    case kKindPlainBase64:
    case kKindHtmlBase64:
      return WriteHeader(panel, message, false, "Content-Type: %s; charset=%s\r\n",
                         message->Kind == kKindPlainBase64 ? "text/plain" : "text/html", charset) &&
             WriteHeader(panel, message, false, "Content-Transfer-Encoding: Base64\r\n");
    default: {
      char editor_name[kEditorFileNameSize];
      if (source_name == nullptr) {
        EditorFileName(editor_name, sizeof(editor_name));
        source_name = editor_name;
      }
      char name[kEditorFileNameSize];
      QuotableFileName(BaseName(source_name), name, sizeof(name));
      return WriteHeader(panel, message, true, "Content-Type: application/octet-stream; name=\"%s\"\r\n", name) &&
             WriteHeader(panel, message, false, "Content-Transfer-Encoding: Base64\r\n") &&
             WriteHeader(panel, message, true, "Content-Disposition: attachment; filename=\"%s\"\r\n", name);
    }
  }
}

}  // namespace

void ConvertHeaderLine(Corvane* panel, const OutgoingMessage* message, char* line) {
  const CharsetTable* table = panel->Charsets.get();
  for (char* p = line; *p != '\0'; ++p) {
    *p = static_cast<char>(ConvertChar(table, static_cast<unsigned char>(*p), "", message->TargetCharset));
  }
}

bool HeaderValuesHoldLineBreak(const Corvane* panel, const OutgoingMessage* message) {
  const MailboxAccount* account = panel->CurrentMailbox;
  if (account != nullptr &&
      (HasLineBreak(account->UserName) || HasLineBreak(account->EMail) || HasLineBreak(account->Organisation))) {
    return true;
  }
  if (HasLineBreak(message->To) || HasLineBreak(message->CC) || HasLineBreak(message->BCC) ||
      HasLineBreak(message->Subject) || HasLineBreak(message->TargetCharset)) {
    return true;
  }
  for (int i = 0; i < message->ExtraHeaderCount; ++i) {
    if (message->ExtraHeaders[i] && HasLineBreak(message->ExtraHeaders[i].get())) return true;
  }
  return false;
}

bool WriteHeaderBlock(Corvane* panel, const OutgoingMessage* message, const char* source_name) {
  const MailboxAccount* account = panel->CurrentMailbox;
  char date[kDateSize];
  FormatDate(date, sizeof(date));
  if (!WriteHeader(panel, message, false, "Date: %s\r\n", date)) return false;
  if (!WriteHeader(panel, message, true, "From: %s <%s>\r\n", account->UserName, account->EMail)) return false;
  if (!WriteHeader(panel, message, true, "Reply-To: %s <%s>\r\n", account->UserName, account->EMail)) return false;
  const bool write_cc = UseCCFields != 0 && message->CC[0] != '\0';
  if (message->To[0] != '\0') {
    if (!WriteRecipients(panel, message, "To", message->To)) return false;
  } else if (!write_cc) {
    // Recipients in BCC alone: the usual empty group, so that the header has its To.
    if (!WriteHeader(panel, message, false, "To: undisclosed-recipients:;\r\n")) return false;
  }
  if (write_cc && !WriteRecipients(panel, message, "CC", message->CC)) return false;
  if (account->Organisation[0] != '\0' &&
      !WriteHeader(panel, message, true, "Organization: %s\r\n", account->Organisation)) {
    return false;
  }
  if (!WriteHeader(panel, message, true, "Subject: %s\r\n", message->Subject)) return false;
  if (!WriteHeader(panel, message, false, "X-Mailer: %s\r\n", kMailerName)) return false;
  if (!WriteHeader(panel, message, false, "Mime-Version: 1.0\r\n")) return false;
  if (!WriteContentLines(panel, message, source_name)) return false;
  for (int i = 0; i < message->ExtraHeaderCount; ++i) {
    if (message->ExtraHeaders[i] && !WriteHeader(panel, message, true, "%s\r\n", message->ExtraHeaders[i].get())) {
      return false;
    }
  }
  return SendDataLine(panel, "\r\n");
}

}  // namespace corvane
