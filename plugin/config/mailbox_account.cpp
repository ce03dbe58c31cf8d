/*
 * Keeps mailbox accounts in the registry under the current user's root, one subkey below
 * MailboxesPath per mailbox, with one value per record field. ReadMailbox and UpdateMailbox are
 * the pair the other operations build on. CreateMailbox probes for the key before updating,
 * RenameMailbox creates or rewrites and then deletes, and ClearDefaultMailbox reads and rewrites
 * each key in turn. LoadMailboxList counts the subkeys, sizes an array by that count, then
 * enumerates the subkeys into it. Passwords are scrambled only on their way into the registry and
 * unscrambled right after reading.
 */
#include "plugin/config/mailbox_account.h"

#include <cstring>
#include <new>

#include "platform/registry.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/password_scrambling.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

const uint32_t kRoot = HKEY_CURRENT_USER_ROOT;

// The array-reference parameter lets sizeof(field) bound the read. A missing value yields the
// empty text.
void ReadText(const char* mailbox, const char* name, char (&field)[kMailboxTextSize]) {
  ReadString(kRoot, MailboxesPath, mailbox, name, field, "", sizeof(field));
}

// The value is read as an int and narrowed to the field's type. For a uint32_t field, a stored -1
// becomes 4294967295.
template <typename Number>
void ReadNumber(const char* mailbox, const char* name, Number* field, int default_value) {
  int value = default_value;
  ReadInt(kRoot, MailboxesPath, mailbox, name, &value, default_value);
  *field = static_cast<Number>(value);
}

// Scrambling works in place on a buffer of sizeof(stored), and the record is const, so the
// password is copied into a local buffer first.
void WritePassword(const char* mailbox, const char* name, const char* password) {
  char stored[kMailboxTextSize];
  CopyText(stored, password);
  ScramblePassword(stored, sizeof(stored));
  WriteString(kRoot, MailboxesPath, mailbox, name, stored);
}

// Calls visit(name) for each subkey of Mailboxes by index until the registry refuses
// one; a name of 80 or more characters is such a refusal. Gives the number visited,
// at most `limit`.
template <typename Visit>
int ForEachMailboxKey(uint32_t limit, Visit visit) {
  // If the Mailboxes key cannot be opened, nothing is visited and the count is 0.
  platform::RegKey key = OpenForRead(kRoot, MailboxesPath, "");
  if (key == 0) return 0;
  uint32_t index = 0;
  // The index doubles as the count: it stops at limit or at the first refused index, so keys after
  // a refusal are never visited.
  for (; index < limit; ++index) {
    char name[kMailboxTextSize];
    // The size is set afresh on each round because the call receives it by address.
    uint32_t size = sizeof(name);
    if (platform::RegEnumKey(key, index, name, &size) != platform::kRegOk) break;
    visit(index, name);
  }
  platform::RegCloseKey(key);
  return static_cast<int>(index);
}

// Gives 0 when the key cannot be opened or the query fails, which makes LoadMailboxList return an
// empty list.
uint32_t CountMailboxKeys() {
  platform::RegKey key = OpenForRead(kRoot, MailboxesPath, "");
  if (key == 0) return 0;
  uint32_t subkeys = 0;
  if (platform::RegQueryInfoKey(key, &subkeys, nullptr) != platform::kRegOk) subkeys = 0;
  platform::RegCloseKey(key);
  return subkeys;
}

}  // namespace

// Bytes are examined as unsigned, so every byte from 0x80 up fails rather than comparing as a
// negative char.
bool IsPrintableAscii(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p < 0x20 || *p > 0x7E) return false;
  }
  return true;
}

// MailboxName comes from the argument, not the registry. Missing ports default to 25 for SMTP and
// 110 for incoming; Timeout, Default, UseAuth and Type default to 0.
void ReadMailbox(MailboxAccount* record, const char* name) {
  CopyText(record->MailboxName, name);
  ReadText(name, "UserName", record->UserName);
  ReadText(name, "EMail", record->EMail);
  ReadText(name, "SMTPserver", record->SMTPserver);
  ReadText(name, "POPserver", record->POPserver);
  ReadText(name, "Login", record->Login);
  ReadText(name, "SMTPLogin", record->SMTPLogin);
  ReadText(name, "Password", record->Password);
  // Each password is unscrambled in place right after it is read, so the record holds clear text.
  UnscramblePassword(record->Password);
  ReadText(name, "SMTPPassword", record->SMTPPassword);
  UnscramblePassword(record->SMTPPassword);
  ReadNumber(name, "SMTPport", &record->SMTPport, 25);
  ReadNumber(name, "POPport", &record->POPport, 110);
  ReadNumber(name, "Timeout", &record->Timeout, 0);
  ReadNumber(name, "Default", &record->Default, 0);
  ReadNumber(name, "UseAuth", &record->UseAuth, 0);
  ReadText(name, "Organisation", record->Organisation);
  ReadNumber(name, "Type", &record->Type, 0);
}

// Values are written under the record's MailboxName. The session credentials are not written.
int UpdateMailbox(const MailboxAccount& record) {
  const char* name = record.MailboxName;
  WriteString(kRoot, MailboxesPath, name, "UserName", record.UserName);
  WriteString(kRoot, MailboxesPath, name, "EMail", record.EMail);
  WriteString(kRoot, MailboxesPath, name, "SMTPserver", record.SMTPserver);
  WriteString(kRoot, MailboxesPath, name, "POPserver", record.POPserver);
  WriteString(kRoot, MailboxesPath, name, "Login", record.Login);
  WriteString(kRoot, MailboxesPath, name, "SMTPLogin", record.SMTPLogin);
  WritePassword(name, "Password", record.Password);
  WritePassword(name, "SMTPPassword", record.SMTPPassword);
  WriteInt(kRoot, MailboxesPath, name, "SMTPport", static_cast<int>(record.SMTPport));
  WriteInt(kRoot, MailboxesPath, name, "POPport", static_cast<int>(record.POPport));
  WriteInt(kRoot, MailboxesPath, name, "Timeout", record.Timeout);
  WriteInt(kRoot, MailboxesPath, name, "Default", record.Default);
  WriteInt(kRoot, MailboxesPath, name, "UseAuth", static_cast<int>(record.UseAuth));
  WriteString(kRoot, MailboxesPath, name, "Organisation", record.Organisation);
  // Any Type other than kMailboxPop3 is stored as 1, so it reads back as kMailboxImap4.
  WriteInt(kRoot, MailboxesPath, name, "Type", record.Type == kMailboxPop3 ? 0 : 1);
  return 0;
}

// The create call also reveals whether the key already existed. The key is closed at once, and the
// values are written by UpdateMailbox.
int CreateMailbox(const MailboxAccount& record) {
  char path[kKeyPathSize];
  JoinKeyPath(path, MailboxesPath, record.MailboxName);
  platform::RegKey key = 0;
  int disposition = 0;
  if (platform::RegCreateKey(path, &key, &disposition) == platform::kRegOk) {
    platform::RegCloseKey(key);
    // Only a successful create that reports an existing key stops here, with nothing written.
    if (disposition == platform::kRegOpenedExistingKey) {
      ShowError(Msg(15));
      return -1;
    }
  }
  return UpdateMailbox(record);
}

bool MailboxNameTaken(const char* name, const char* own_name) {
  // The mailbox's own name, in any letter case, is never counted as taken, so "Work" can be
  // renamed to "WORK".
  if (own_name != nullptr && CompareNoCase(name, own_name) == 0) return false;
  char path[kKeyPathSize];
  JoinKeyPath(path, MailboxesPath, name);
  platform::RegKey key = 0;
  // A name is taken exactly when its key can be opened.
  if (platform::RegOpenKey(path, &key) != platform::kRegOk) return false;
  platform::RegCloseKey(key);
  return true;
}

int RenameMailbox(const MailboxAccount& record, const char* old_name) {
  // Exactly equal names give 0 with nothing written.
  if (std::strcmp(record.MailboxName, old_name) == 0) return 0;
  if (CompareNoCase(record.MailboxName, old_name) == 0) {
    // Key names compare without case, so the old key is the new one: it is written
    // again under the new spelling, from the record that holds all its values.
    DeleteMailbox(old_name);
    // Deleting must come first: deleting after the write would remove the key just written, since
    // both names address one key.
    return UpdateMailbox(record);
  }
  // If CreateMailbox refuses (returns -1), the old key is left in place and -1 is passed on.
  int created = CreateMailbox(record);
  if (created != 0) return created;
  return DeleteMailbox(old_name);
}

int DeleteMailbox(const char* name) {
  // An empty name would address the Mailboxes key itself.
  if (name[0] != '\0') DeleteKey(kRoot, MailboxesPath, name);
  return 0;
}

// Every key is visited (the limit is UINT32_MAX). Each is read into a zeroed record, its Default
// set to 0, and the whole record written back, so passwords are scrambled afresh.
int ClearDefaultMailbox() {
  ForEachMailboxKey(UINT32_MAX, [](uint32_t, const char* name) {
    MailboxAccount scratch{};
    ReadMailbox(&scratch, name);
    scratch.Default = 0;
    UpdateMailbox(scratch);
  });
  return 0;
}

// Both outputs are cleared first, so every early return leaves the caller with an empty list and a
// count of 0.
int LoadMailboxList(std::unique_ptr<MailboxAccount[]>* list, int* count) {
  list->reset();
  *count = 0;
  uint32_t subkeys = CountMailboxKeys();
  if (subkeys == 0) return 0;
  // The trailing () zero-initialises every record, so slots that enumeration never reaches stay
  // zeroed.
  list->reset(new (std::nothrow) MailboxAccount[subkeys]());
  if (*list == nullptr) {
    ShowError(Msg(16));
    return 0;
  }
  MailboxAccount* records = list->get();
  *count = ForEachMailboxKey(subkeys, [records](uint32_t index, const char* name) {
    MailboxAccount& record = records[index];
    ReadMailbox(&record, name);
    // The session credentials start as copies of the stored login and the unscrambled password.
    CopyText(record.SessionLogin, record.Login);
    CopyText(record.SessionPassword, record.Password);
  });
  return 0;
}

}  // namespace corvane
