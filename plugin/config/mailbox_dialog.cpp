/*
 * Runs the dialog that edits one mailbox account and stores the result. The 45-item template is
 * expanded and filled from the record, then the dialog is shown again and again until the user
 * cancels or the input passes every check. The checks run in a set order: required fields and
 * ports on the items, then copying into a working record with ports following protocol and
 * security, then characters, then name collision. Only after all of them pass is the caller's
 * record overwritten and stored. Storing first clears other defaults if needed, then creates,
 * renames or updates.
 */
#include "plugin/config/mailbox_dialog.h"

#include <cstring>

#include "plugin/shell/dialog_template.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Items whose contents are read or written.
enum : int {
  // These are positions in kTemplate, so inserting an item before one of them shifts its index.
  kName = 2,
  kUserName = 4,
  kEMail = 6,
  kOrganisation = 8,
  kDefault = 9,
  kUseAuth = 10,
  kSmtpServer = 12,
  kSmtpPort = 14,
  kSmtpLogin = 16,
  kSmtpPassword = 18,
  kPop3 = 19,
  kImap4 = 20,
  kPopServer = 22,
  kPopPort = 24,
  kLogin = 26,
  kPassword = 28,
  kKeepAlive = 30,
  kOk = 31,
  kSmtpTls = 38,       // then STARTTLS and None
  kIncomingTls = 42,   // then STARTTLS and None
  kItemCount = 45,
};

const char kEmpty[] = "";
// DIF_SEPARATOR draws items 33 and 34 as horizontal lines across the box, at rows 7 and 12.
const uint32_t kSeparatorFlags = DIF_BOXCOLOR | DIF_SEPARATOR;

// Type, X1, Y1, X2, Y2, Focus, Selected, Flags, DefaultButton, Data.
const DialogTemplateItem kTemplate[kItemCount] = {
    {DI_DOUBLEBOX, 3, 1, 67, 19, 0, 0, 0, 0, 0},
    {DI_TEXT, 6, 2, 0, 0, 0, 0, 0, 0, 1},
    {DI_EDIT, 22, 2, 63, 0, 1, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 6, 3, 0, 0, 0, 0, 0, 0, 2},
    {DI_EDIT, 22, 3, 63, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 6, 4, 0, 0, 0, 0, 0, 0, 3},
    {DI_EDIT, 22, 4, 63, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 6, 5, 0, 0, 0, 0, 0, 0, 124},
    {DI_EDIT, 22, 5, 63, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_CHECKBOX, 6, 6, 0, 0, 0, 0, 0, 0, 125},
    {DI_CHECKBOX, 20, 8, 0, 0, 0, 0, 0, 0, 260},
    {DI_TEXT, 7, 9, 0, 0, 0, 0, 0, 0, 5},
    {DI_EDIT, 20, 9, 52, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 54, 9, 0, 0, 0, 0, 0, 0, 6},
    {DI_FIXEDIT, 59, 9, 63, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 7, 10, 0, 0, 0, 0, 0, 0, 261},
    {DI_EDIT, 20, 10, 29, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 32, 10, 0, 0, 0, 0, 0, 0, 262},
    {DI_PSWEDIT, 42, 10, 52, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_RADIOBUTTON, 6, 13, 0, 0, 0, 0, DIF_GROUP, 0, 7},
    {DI_RADIOBUTTON, 17, 13, 0, 0, 0, 0, 0, 0, 146},
    {DI_TEXT, 7, 14, 0, 0, 0, 0, 0, 0, 8},
    {DI_EDIT, 20, 14, 52, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 54, 14, 0, 0, 0, 0, 0, 0, 6},
    {DI_FIXEDIT, 59, 14, 63, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 7, 16, 0, 0, 0, 0, 0, 0, 9},
    {DI_EDIT, 20, 16, 52, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 7, 17, 0, 0, 0, 0, 0, 0, 10},
    {DI_PSWEDIT, 20, 17, 52, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_TEXT, 7, 18, 0, 0, 0, 0, 0, 0, 122},
    {DI_FIXEDIT, 32, 18, 32, 0, 0, 0, 0, 0, TextRef(kEmpty)},
    {DI_BUTTON, 3, 20, 0, 0, 0, 0, 0, 1, 11},
    {DI_BUTTON, 11, 20, 0, 0, 0, 0, 0, 0, 12},
    {DI_TEXT, 3, 7, 0, 0, 0, 0, kSeparatorFlags, 0, TextRef(kEmpty)},
    {DI_TEXT, 3, 12, 0, 0, 0, 0, kSeparatorFlags, 0, TextRef(kEmpty)},
    {DI_TEXT, 6, 8, 0, 0, 0, 0, 0, 0, 4},
    {DI_TEXT, 34, 18, 0, 0, 0, 0, 0, 0, 123},
    // Security of the SMTP connection, then of the incoming one.
    {DI_TEXT, 7, 11, 0, 0, 0, 0, 0, 0, 376},
    {DI_RADIOBUTTON, 20, 11, 0, 0, 0, 0, DIF_GROUP, 0, 377},
    {DI_RADIOBUTTON, 30, 11, 0, 0, 0, 0, 0, 0, 378},
    {DI_RADIOBUTTON, 44, 11, 0, 0, 0, 0, 0, 0, 379},
    {DI_TEXT, 7, 15, 0, 0, 0, 0, 0, 0, 376},
    {DI_RADIOBUTTON, 20, 15, 0, 0, 0, 0, DIF_GROUP, 0, 377},
    {DI_RADIOBUTTON, 30, 15, 0, 0, 0, 0, 0, 0, 378},
    {DI_RADIOBUTTON, 44, 15, 0, 0, 0, 0, 0, 0, 379},
};

// The three buttons from `first` stand for TLS, STARTTLS and None.
void SelectSecurity(FarDialogItem* items, int first, uint32_t security) {
  // Exactly one button ends up selected. Any value other than TLS or STARTTLS, 0 included, shows
  // None.
  items[first].Param.Selected = security == kAccountSecurityTls;
  items[first + 1].Param.Selected = security == kAccountSecurityStartTls;
  items[first + 2].Param.Selected = security != kAccountSecurityTls && security != kAccountSecurityStartTls;
}

uint32_t SelectedSecurity(const FarDialogItem* items, int first) {
  // TLS is checked first. If no button in the group is selected, the result is None.
  if (items[first].Param.Selected) return kAccountSecurityTls;
  if (items[first + 1].Param.Selected) return kAccountSecurityStartTls;
  return kAccountSecurityNone;
}

// Ports are shown as unsigned numbers and the keep-alive as a signed one. Any Type other than POP3
// selects the IMAP4 button.
void FillItems(const MailboxAccount& record, FarDialogItem* items) {
  CopyText(items[kName].Data, record.MailboxName);
  CopyText(items[kUserName].Data, record.UserName);
  CopyText(items[kEMail].Data, record.EMail);
  CopyText(items[kOrganisation].Data, record.Organisation);
  items[kDefault].Param.Selected = record.Default != 0;
  items[kUseAuth].Param.Selected = record.UseAuth != 0;
  CopyText(items[kSmtpServer].Data, record.SMTPserver);
  FormatText(items[kSmtpPort].Data, sizeof(items[kSmtpPort].Data), "%u", record.SMTPport);
  CopyText(items[kSmtpLogin].Data, record.SMTPLogin);
  CopyText(items[kSmtpPassword].Data, record.SMTPPassword);
  items[kPop3].Param.Selected = record.Type == kMailboxPop3;
  items[kImap4].Param.Selected = record.Type != kMailboxPop3;
  CopyText(items[kPopServer].Data, record.POPserver);
  FormatText(items[kPopPort].Data, sizeof(items[kPopPort].Data), "%u", record.POPport);
  CopyText(items[kLogin].Data, record.Login);
  CopyText(items[kPassword].Data, record.Password);
  FormatText(items[kKeepAlive].Data, sizeof(items[kKeepAlive].Data), "%d", record.Timeout);
  SelectSecurity(items, kSmtpTls, record.SMTPSecurity);
  SelectSecurity(items, kIncomingTls, record.Security);
}

// A port field must name a TCP port: a number of 1 to 65535.
bool IsPort(const char* text) {
  // For example, 0 and 70000 both fail.
  long port = LeadingNumber(text);
  return port > 0 && port <= 65535;
}

// Login, passwords, organisation and keep-alive may be empty. The record is not touched when this
// check fails.
bool RequiredFieldsPresent(const FarDialogItem* items) {
  for (int item : {kName, kUserName, kEMail, kSmtpServer, kPopServer}) {
    if (items[item].Data[0] == '\0') return false;
  }
  return IsPort(items[kSmtpPort].Data) && IsPort(items[kPopPort].Data);
}

// Fields without an item, such as session credentials, certificates and clear-text consent, keep
// the values copied from the caller's record.
void TakeItems(const FarDialogItem* items, MailboxAccount* record) {
  CopyText(record->MailboxName, items[kName].Data);
  CopyText(record->UserName, items[kUserName].Data);
  CopyText(record->EMail, items[kEMail].Data);
  CopyText(record->Organisation, items[kOrganisation].Data);
  CopyText(record->SMTPserver, items[kSmtpServer].Data);
  CopyText(record->POPserver, items[kPopServer].Data);
  CopyText(record->Login, items[kLogin].Data);
  CopyText(record->SMTPLogin, items[kSmtpLogin].Data);
  // Passwords are cut to kMaxPasswordLength characters, so a 75-character entry keeps its first
  // 69.
  CopyText(record->Password, kMaxPasswordLength + 1, items[kPassword].Data);
  CopyText(record->SMTPPassword, kMaxPasswordLength + 1, items[kSmtpPassword].Data);
  record->SMTPport = static_cast<uint32_t>(LeadingNumber(items[kSmtpPort].Data));
  record->POPport = static_cast<uint32_t>(LeadingNumber(items[kPopPort].Data));
  // An empty or non-numeric keep-alive field gives whatever LeadingNumber returns for it.
  record->Timeout = static_cast<int32_t>(LeadingNumber(items[kKeepAlive].Data));
  record->Default = items[kDefault].Param.Selected ? 1 : 0;
  record->UseAuth = items[kUseAuth].Param.Selected ? 1 : 0;
  record->Type = items[kPop3].Param.Selected ? kMailboxPop3 : kMailboxImap4;
  record->SMTPSecurity = SelectedSecurity(items, kSmtpTls);
  record->Security = SelectedSecurity(items, kIncomingTls);
}

// Texts that reach servers, logs and registry key names must be printable ASCII. A
// "\" in the mailbox name would make a key path of two keys instead of one name.
bool CharactersAllowed(const MailboxAccount& record) {
  // UserName and Organisation are not checked.
  for (const char* text : {record.MailboxName, record.EMail, record.SMTPserver, record.POPserver, record.Login,
                           record.SMTPLogin, record.SMTPPassword, record.Password}) {
    if (!IsPrintableAscii(text)) return false;
  }
  return std::strchr(record.MailboxName, '\\') == nullptr;
}

}  // namespace

int EditMailbox(MailboxAccount* record, bool is_new) {
  // New accounts start with TLS on both connections and the matching ports. For Type 0 that is 465
  // for SMTP and 995 for POP3.
  if (is_new) {
    // Every public provider wants TLS; clear text is a choice the user makes.
    record->Security = kAccountSecurityTls;
    record->SMTPSecurity = kAccountSecurityTls;
    record->SMTPport = SmtpPortFor(record->SMTPSecurity);
    record->POPport = IncomingPortFor(record->Type, record->Security);
  }
  FarDialogItem items[kItemCount];
  ExpandDialogTemplate(kTemplate, items, kItemCount);
  FillItems(*record, items);
  // The name as it was on entry is used both to exclude the mailbox's own name from the taken
  // check and to rename it.
  char old_name[kMailboxTextSize];
  CopyText(old_name, record->MailboxName);

  // The working copy is rebuilt from *record on each round, so port changes made in a refused
  // round do not carry over.
  MailboxAccount edited;
  for (;;) {
    // The same items array is shown again after a refusal, so the user's input is kept.
    int exit = Startup.Dialog(Startup.ModuleNumber, -1, -1, 71, 22, "MailboxSettings", items, kItemCount);
    // Cancel gives -1 with *record unchanged, even after earlier refused rounds.
    if (exit != kOk) return -1;
    if (!RequiredFieldsPresent(items)) {
      ShowError(Msg(14));
      continue;
    }
    edited = *record;
    TakeItems(items, &edited);
    // A port still at the old protocol's and security's own port follows a switch of
    // either; a port the user chose stays.
    if ((edited.Type != record->Type || edited.Security != record->Security) &&
        edited.POPport == IncomingPortFor(record->Type, record->Security)) {
      edited.POPport = IncomingPortFor(edited.Type, edited.Security);
    }
    // For example, TLS at 465 switched to STARTTLS becomes 587.
    if (edited.SMTPSecurity != record->SMTPSecurity && edited.SMTPport == SmtpPortFor(record->SMTPSecurity)) {
      edited.SMTPport = SmtpPortFor(edited.SMTPSecurity);
    }
    // Characters are checked on the working record, after passwords have been cut to length.
    if (!CharactersAllowed(edited)) {
      ShowError(Msg(17));
      continue;
    }
    // A taken name is refused before anything is written, and the dialog comes back
    // with what the user typed.
    if (MailboxNameTaken(edited.MailboxName, is_new ? nullptr : old_name)) {
      ShowError(Msg(15));
      continue;
    }
    break;
  }
  *record = edited;
  // The other mailboxes are cleared before this one is written. Clearing afterwards would reset
  // this record's Default to 0 as well.
  if (record->Default == 1) ClearDefaultMailbox();
  if (is_new) return CreateMailbox(*record);
  // A rename happens whenever the spelling differs, including a change of letter case only.
  if (std::strcmp(record->MailboxName, old_name) != 0) return RenameMailbox(*record, old_name);
  // Same name: the values are rewritten in place.
  return UpdateMailbox(*record);
}

}  // namespace corvane
