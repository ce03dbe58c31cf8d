#include "plugin/compose/message_headers.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "plugin/compose/data_lines.h"
#include "plugin/compose/date_header.h"
#include "plugin/compose/editor_text.h"
#include "plugin/compose/file_names.h"
#include "plugin/compose/header_encoding.h"
#include "plugin/compose/recipients.h"
#include "plugin/compose/send_context.h"
#include "plugin/net/protocol_text.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

constexpr size_t kHeaderLineSize = 1100;

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SendLine(SendContext* send, const std::string& line) { return SendDataLine(send, line.c_str(), line.size()); }

bool WriteHeader(SendContext* send, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool WriteHeader(SendContext* send, const char* format, ...) {
  char line[kHeaderLineSize];
  va_list args;
  va_start(args, format);
  FormatTextV(line, sizeof(line), format, args);
  va_end(args);
  return SendDataLine(send, line);
}

// "Name: value" with the value encoded when it is not ASCII.
bool WriteTextHeader(SendContext* send, const OutgoingMessage* message, const char* name, const char* value) {
  return SendLine(send, std::string(name) + ": " + EncodeHeaderText(value, message->TargetCharset) + "\r\n");
}

bool WriteAddressHeader(SendContext* send, const OutgoingMessage* message, const char* name, const char* display,
                        const char* address) {
  return SendLine(send, std::string(name) + ": " + EncodeHeaderText(display, message->TargetCharset) + " <" +
                             address + ">\r\n");
}

// "To: entry" for one entry; for several "To: " and then one folded line per entry,
// every entry but the last keeping its semicolon.
bool WriteRecipients(SendContext* send, const OutgoingMessage* message, const char* name, const char* list) {
  const bool several = std::strchr(list, ';') != nullptr;
  if (several && !WriteHeader(send, "%s: \r\n", name)) return false;
  const char* cursor = list;
  char entry[kMessageTextSize];
  bool have = NextRecipientEntry(&cursor, entry, sizeof(entry));
  while (have) {
    char next[kMessageTextSize];
    const bool more = NextRecipientEntry(&cursor, next, sizeof(next));
    const std::string encoded = EncodeAddressEntry(entry, message->TargetCharset);
    const std::string line =
        several ? " " + encoded + (more ? ";" : "") + "\r\n" : std::string(name) + ": " + encoded + "\r\n";
    if (!SendLine(send, line)) return false;
    CopyText(entry, next);
    have = more;
  }
  return true;
}

bool WriteContentLines(SendContext* send, const OutgoingMessage* message, const char* source_name) {
  if (message->PartState == kStepHead) {
    return WriteHeader(send, "Content-Type: multipart/mixed; boundary=\"%s\"\r\n", message->Boundary);
  }
  const std::string declared = DeclaredCharset(message->TargetCharset);
  const char* charset = declared.c_str();
  switch (message->Kind) {
    case kKindPlainText:
    case kKindHtmlText:
      return WriteHeader(send, "Content-Type: %s; charset=%s\r\n",
                         message->Kind == kKindPlainText ? "text/plain" : "text/html", charset) &&
             WriteHeader(send, "Content-Transfer-Encoding: %dbit\r\n", message->Bits);
    case kKindPlainBase64:
    case kKindHtmlBase64:
      return WriteHeader(send, "Content-Type: %s; charset=%s\r\n",
                         message->Kind == kKindPlainBase64 ? "text/plain" : "text/html", charset) &&
             WriteHeader(send, "Content-Transfer-Encoding: Base64\r\n");
    default: {
      char editor_name[kEditorFileNameSize];
      if (source_name == nullptr) {
        EditorFileName(editor_name, sizeof(editor_name));
        source_name = editor_name;
      }
      return WriteAttachmentHeaders(send, source_name);
    }
  }
}

}  // namespace

bool WriteAttachmentHeaders(SendContext* send, const char* source_name) {
  const std::string name = BaseName(source_name);
  return SendLine(send, "Content-Type: application/octet-stream; " + FileNameParameters("name", name) + "\r\n") &&
         SendDataLine(send, "Content-Transfer-Encoding: Base64\r\n") &&
         SendLine(send, "Content-Disposition: attachment; " + FileNameParameters("filename", name) + "\r\n");
}

bool HeaderValuesHoldLineBreak(const SendContext* send, const OutgoingMessage* message) {
  const MailboxAccount* account = send->CurrentMailbox;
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

bool WriteHeaderBlock(SendContext* send, const OutgoingMessage* message, const char* source_name) {
  const MailboxAccount* account = send->CurrentMailbox;
  char date[kDateSize];
  FormatDate(date, sizeof(date));
  if (!WriteHeader(send, "Date: %s\r\n", date)) return false;
  if (!WriteAddressHeader(send, message, "From", account->UserName, account->EMail)) return false;
  if (!WriteAddressHeader(send, message, "Reply-To", account->UserName, account->EMail)) return false;
  const bool write_cc = UseCCFields != 0 && message->CC[0] != '\0';
  if (message->To[0] != '\0') {
    if (!WriteRecipients(send, message, "To", message->To)) return false;
  } else if (!write_cc) {
    // Recipients in BCC alone: the usual empty group, so that the header has its To.
    if (!WriteHeader(send, "To: undisclosed-recipients:;\r\n")) return false;
  }
  if (write_cc && !WriteRecipients(send, message, "CC", message->CC)) return false;
  if (account->Organisation[0] != '\0' &&
      !WriteTextHeader(send, message, "Organization", account->Organisation)) {
    return false;
  }
  if (!WriteTextHeader(send, message, "Subject", message->Subject)) return false;
  if (!WriteHeader(send, "X-Mailer: %s\r\n", kMailerName)) return false;
  if (!WriteHeader(send, "Mime-Version: 1.0\r\n")) return false;
  if (!WriteContentLines(send, message, source_name)) return false;
  for (int i = 0; i < message->ExtraHeaderCount; ++i) {
    if (!message->ExtraHeaders[i]) continue;
    // "Name: value": the value is encoded when it is not ASCII.
    const std::string extra = message->ExtraHeaders[i].get();
    const size_t colon = extra.find(':');
    const bool ascii = EncodeHeaderText(extra, "utf-8") == extra;
    const std::string line = colon == std::string::npos || ascii
                                 ? extra
                                 : extra.substr(0, colon + 1) + " " +
                                       EncodeHeaderText(Trim(extra.substr(colon + 1)), message->TargetCharset);
    if (!SendLine(send, line + "\r\n")) return false;
  }
  return SendDataLine(send, "\r\n");
}

}  // namespace corvane
