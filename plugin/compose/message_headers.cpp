/*
 * Writes the header block of an outgoing message one line at a time through SendDataLine, in a
 * fixed order: Date, From, Reply-To, recipients, Organization, Subject, X-Mailer, Mime-Version,
 * the content lines, the message's extra headers and a blank line. Lines carrying account or
 * message text pass through ConvertHeaderLine, which maps each byte from the console page into the
 * message's target set. Fixed lines are sent as formatted. Each writer returns false at the first
 * line that fails, and the block stops there. HeaderValuesHoldLineBreak checks the same values for
 * line breaks.
 */
#include "plugin/compose/message_headers.h"

#include <cstdarg>
#include <cstring>

#include "plugin/compose/charset_conversion.h"
#include "plugin/compose/data_lines.h"
#include "plugin/compose/date_header.h"
#include "plugin/compose/editor_text.h"
#include "plugin/compose/file_names.h"
#include "plugin/compose/recipients.h"
#include "plugin/compose/send_context.h"
#include "plugin/net/protocol_text.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Every header line is formatted into a buffer of this many bytes.
constexpr size_t kHeaderLineSize = 1100;

bool SendConverted(SendContext* send, const OutgoingMessage* message, char* line) {
  ConvertHeaderLine(send, message, line);
  return SendDataLine(send, line);
}

// The format attribute lets the compiler check the arguments against the format text.
bool WriteHeader(SendContext* send, const OutgoingMessage* message, bool convert, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

bool WriteHeader(SendContext* send, const OutgoingMessage* message, bool convert, const char* format, ...) {
  char line[kHeaderLineSize];
  va_list args;
  va_start(args, format);
  FormatTextV(line, sizeof(line), format, args);
  va_end(args);
  // `convert` decides per line whether its bytes are mapped into the target set.
  if (convert) ConvertHeaderLine(send, message, line);
  return SendDataLine(send, line);
}

// "To: entry" for one entry; for several "To: " and then one folded line per entry,
// every entry but the last keeping its semicolon.
bool WriteRecipients(SendContext* send, const OutgoingMessage* message, const char* name, const char* list) {
  // A semicolon anywhere in the list selects the folded form with one entry per line.
  const bool several = std::strchr(list, ';') != nullptr;
  char line[kHeaderLineSize];
  if (several && !WriteHeader(send, message, false, "%s: \r\n", name)) return false;
  const char* cursor = list;
  char entry[kMessageTextSize];
  // One entry is read ahead, so each entry knows whether another follows. For entries A and B the
  // lines are "To: ", " A;" and " B".
  bool have = NextRecipientEntry(&cursor, entry, sizeof(entry));
  while (have) {
    char next[kMessageTextSize];
    const bool more = NextRecipientEntry(&cursor, next, sizeof(next));
    if (several) {
      FormatText(line, sizeof(line), " %s%s\r\n", entry, more ? ";" : "");
    } else {
      FormatText(line, sizeof(line), "%s: %s\r\n", name, entry);
    }
    // Recipient lines are always converted, since entries may hold names in the console page.
    if (!SendConverted(send, message, line)) return false;
    CopyText(entry, next);
    have = more;
  }
  return true;
}

bool WriteContentLines(SendContext* send, const OutgoingMessage* message, const char* source_name) {
  // In the head step of a multipart message only the multipart type with its boundary is written.
  if (message->PartState == kStepHead) {
    return WriteHeader(send, message, false, "Content-Type: multipart/mixed; boundary=\"%s\"\r\n", message->Boundary);
  }
  const char* charset = message->TargetCharset;
  switch (message->Kind) {
    case kKindPlainText:
    case kKindHtmlText:
      return WriteHeader(send, message, false, "Content-Type: %s; charset=%s\r\n",
                         message->Kind == kKindPlainText ? "text/plain" : "text/html", charset) &&
             WriteHeader(send, message, false, "Content-Transfer-Encoding: %dbit\r\n", message->Bits);
    case kKindPlainBase64:
    case kKindHtmlBase64:
      return WriteHeader(send, message, false, "Content-Type: %s; charset=%s\r\n",
                         message->Kind == kKindPlainBase64 ? "text/plain" : "text/html", charset) &&
             WriteHeader(send, message, false, "Content-Transfer-Encoding: Base64\r\n");
    default: {
      char editor_name[kEditorFileNameSize];
      // With no source name the editor's file name is used, or "?" when the host gives none.
      if (source_name == nullptr) {
        EditorFileName(editor_name, sizeof(editor_name));
        source_name = editor_name;
      }
      char name[kEditorFileNameSize];
      // Only the base name is written, with the bytes that could end the quoted value or the line
      // replaced.
      QuotableFileName(BaseName(source_name), name, sizeof(name));
      // The lines carrying the name are converted into the target set, while the transfer encoding
      // line is written as it stands.
      return WriteHeader(send, message, true, "Content-Type: application/octet-stream; name=\"%s\"\r\n", name) &&
             WriteHeader(send, message, false, "Content-Transfer-Encoding: Base64\r\n") &&
             WriteHeader(send, message, true, "Content-Disposition: attachment; filename=\"%s\"\r\n", name);
    }
  }
}

}  // namespace

void ConvertHeaderLine(SendContext* send, const OutgoingMessage* message, char* line) {
  const CharsetTable* table = send->Charsets;
  for (char* p = line; *p != '\0'; ++p) {
    *p = static_cast<char>(ConvertChar(table, static_cast<unsigned char>(*p), "", message->TargetCharset));
  }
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
  if (!WriteHeader(send, message, false, "Date: %s\r\n", date)) return false;
  if (!WriteHeader(send, message, true, "From: %s <%s>\r\n", account->UserName, account->EMail)) return false;
  if (!WriteHeader(send, message, true, "Reply-To: %s <%s>\r\n", account->UserName, account->EMail)) return false;
  // CC gets its own field only when the setting allows it and the list is not empty.
  const bool write_cc = UseCCFields != 0 && message->CC[0] != '\0';
  if (message->To[0] != '\0') {
    if (!WriteRecipients(send, message, "To", message->To)) return false;
  } else if (!write_cc) {
    // Recipients in BCC alone: the usual empty group, so that the header has its To.
    if (!WriteHeader(send, message, false, "To: undisclosed-recipients:;\r\n")) return false;
  }
  if (write_cc && !WriteRecipients(send, message, "CC", message->CC)) return false;
  if (account->Organisation[0] != '\0' &&
      !WriteHeader(send, message, true, "Organization: %s\r\n", account->Organisation)) {
    return false;
  }
  if (!WriteHeader(send, message, true, "Subject: %s\r\n", message->Subject)) return false;
  if (!WriteHeader(send, message, false, "X-Mailer: %s\r\n", kMailerName)) return false;
  if (!WriteHeader(send, message, false, "Mime-Version: 1.0\r\n")) return false;
  if (!WriteContentLines(send, message, source_name)) return false;
  for (int i = 0; i < message->ExtraHeaderCount; ++i) {
    // Empty slots are skipped, and each extra header is converted and written as one line.
    if (message->ExtraHeaders[i] && !WriteHeader(send, message, true, "%s\r\n", message->ExtraHeaders[i].get())) {
      return false;
    }
  }
  // The empty line ends the header block, and what is sent next is the body.
  return SendDataLine(send, "\r\n");
}

}  // namespace corvane
