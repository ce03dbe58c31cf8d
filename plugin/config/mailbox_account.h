// Mailbox accounts: the record of one account and its storage as one registry key per
// mailbox below the Mailboxes key, named by the mailbox name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace corvane {

// Every text of the record holds at most 79 characters.
inline constexpr size_t kMailboxTextSize = 80;
// The longest password the settings dialog keeps: its stored form must fit a text.
inline constexpr size_t kMaxPasswordLength = 69;

// Protocols of the incoming server (`Type`).
inline constexpr uint32_t kMailboxPop3 = 0;
inline constexpr uint32_t kMailboxImap4 = 1;

// The well-known port of each protocol, given to a new mailbox and moved with its type.
inline constexpr uint32_t kPop3Port = 110;
inline constexpr uint32_t kImap4Port = 143;
inline constexpr uint32_t DefaultIncomingPort(uint32_t type) { return type == kMailboxPop3 ? kPop3Port : kImap4Port; }

// Security of a connection (`Security`, `SMTPSecurity`): the values of net/tls_setup.h.
inline constexpr uint32_t kAccountSecurityNone = 0;
inline constexpr uint32_t kAccountSecurityTls = 1;
inline constexpr uint32_t kAccountSecurityStartTls = 2;
// The well-known ports by protocol and security: POP3S 995, IMAPS 993, SMTPS 465,
// SMTP submission with STARTTLS 587; STARTTLS and None use the clear ports.
inline constexpr uint32_t IncomingPortFor(uint32_t type, uint32_t security) {
  if (security == kAccountSecurityTls) return type == kMailboxPop3 ? 995 : 993;
  return DefaultIncomingPort(type);
}
inline constexpr uint32_t SmtpPortFor(uint32_t security) {
  return security == kAccountSecurityTls ? 465 : security == kAccountSecurityStartTls ? 587 : 25;
}
// A SHA-256 fingerprint as text: 32 hex pairs joined by ':'.
inline constexpr size_t kFingerprintSize = 96;

struct MailboxAccount {
  char MailboxName[kMailboxTextSize];  // the key's name, unique among mailboxes
  char UserName[kMailboxTextSize];     // full name for outgoing mail; any characters
  char EMail[kMailboxTextSize];
  char Organisation[kMailboxTextSize];  // any characters
  char SMTPserver[kMailboxTextSize];
  uint32_t SMTPport;
  char POPserver[kMailboxTextSize];  // incoming server, POP3 or IMAP4 alike
  uint32_t POPport;                  // its port, for IMAP4 accounts too
  char Login[kMailboxTextSize];
  char Password[kMailboxTextSize];  // clear in memory, scrambled in the registry
  int32_t Timeout;                  // keep-alive interval in minutes, 0 for none
  int32_t Default;                  // 1 for the one default mailbox
  char SessionLogin[kMailboxTextSize];     // credentials of the current connection,
  char SessionPassword[kMailboxTextSize];  // never stored
  uint32_t Type;                           // kMailboxPop3 or kMailboxImap4
  char SMTPLogin[kMailboxTextSize];
  char SMTPPassword[kMailboxTextSize];  // clear in memory, scrambled in the registry
  uint32_t UseAuth;                     // 1: authenticate to the SMTP server
  // Stored without a value in accounts made before TLS existed: those read as None.
  uint32_t Security;                    // of the incoming server
  uint32_t SMTPSecurity;
  char Certificate[kFingerprintSize];      // fingerprint accepted "always" for the incoming server
  char SMTPCertificate[kFingerprintSize];  // and for the SMTP server
  uint32_t ClearTextAllowed;               // 1: the user agreed to log in without encryption
  uint32_t SMTPClearTextAllowed;
};

// Fills the list with every stored mailbox, in the registry's name order: *list gets
// a new array (none when there is no mailbox) and *count the number of records read.
// Session credentials start as the stored ones. A subkey whose name does not fit a
// mailbox name ends the listing. Out of memory: message 16 and an empty list. Gives 0.
int LoadMailboxList(std::unique_ptr<MailboxAccount[]>* list, int* count);

// Reads the mailbox `name` into the record, each missing value taking its default.
void ReadMailbox(MailboxAccount* record, const char* name);

// Writes every stored value of the record into its key, creating the key when
// needed; passwords are written scrambled. Gives 0.
int UpdateMailbox(const MailboxAccount& record);

// Stores a new mailbox. When a mailbox of that name exists already (names compare
// without regard to case), shows message 15, writes nothing and gives -1; else 0.
int CreateMailbox(const MailboxAccount& record);

// True when a mailbox `name` is stored (names compare without regard to case) and is
// not `own_name`, the one being edited (nullptr for a new mailbox). Shows nothing.
bool MailboxNameTaken(const char* name, const char* own_name);

// Stores the record under its new name and removes the key `old_name`. A taken name
// gives -1 (message 15) and leaves both keys alone; equal names give 0 at once. A new
// name that differs only in letter case rewrites the key under the new spelling.
int RenameMailbox(const MailboxAccount& record, const char* old_name);

// Removes the mailbox's key with its values. Gives 0 whatever the registry answers.
int DeleteMailbox(const char* name);

// Sets `Default` to 0 in every stored mailbox (rewriting each, passwords with a fresh
// salt). Gives 0.
int ClearDefaultMailbox();

// True when every byte lies in 0x20 to 0x7E; the empty text passes.
bool IsPrintableAscii(const char* text);

}  // namespace corvane
