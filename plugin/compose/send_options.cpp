/*
 * Builds the two send dialogs item by item through Layout, which records the index of each edit
 * and "(?)" button as it adds them, so later steps can find them in the expanded array. Each
 * function reads the message record and the context's character table to preselect radio buttons,
 * then runs Layout::Show, which goes through the address book for every "(?)" press. Only a
 * sending button copies the dialog's fields back into the record. The set choices map radio
 * positions to table entries 0 to 3, or to the free text edit beside the last radio of each group.
 */
#include "plugin/compose/send_options.h"

#include <vector>

#include "plugin/compose/address_book.h"
#include "plugin/compose/editor_text.h"
#include "plugin/compose/send_context.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Message number handed to Msg for the error that SendOptions shows when it refuses the chosen
// target set.
constexpr int kUnusableTarget = 104;
constexpr const char* kHelpTopic = "SendOptions";

// The template's history field carries the history name's address as an integer, so the name must
// outlive the dialog; the string literals passed here do.
intptr_t History(const char* name) { return reinterpret_cast<intptr_t>(name); }

// The dialog's items as they are laid out, and where the recipient rows put the
// edits and their "(?)" buttons.
struct Layout {
  std::vector<DialogTemplateItem> items;
  // Indexes into items; -1 marks a CC or BCC row that was not added, which BookEdit and
  // StoreRecipients test for.
  int to_edit = 0, cc_edit = -1, bcc_edit = -1, subject_edit = 0;
  int to_book = 0, cc_book = -1, bcc_book = -1;

  // The returned index is what callers keep to find the item again after expansion, so the order
  // of the Add calls fixes every index.
  int Add(DialogTemplateItem item) {
    items.push_back(item);
    return static_cast<int>(items.size()) - 1;
  }
  int Text(int x, int y, intptr_t data, uint32_t flags = 0) { return Add({DI_TEXT, u(x), u(y), 0, 0, 0, 0, flags, 0, data}); }
  int Radio(int x, int y, intptr_t data, uint32_t flags = 0) {
    return Add({DI_RADIOBUTTON, u(x), u(y), 0, 0, 0, 0, flags, 0, data});
  }
  int Edit(int x1, int y, int x2, const char* history, intptr_t data, int focus = 0) {
    return Add({DI_EDIT, u(x1), u(y), u(x2), u(y), u(focus), History(history), DIF_HISTORY, 0, data});
  }
  int Button(int x, int y, intptr_t data, uint32_t flags = 0, int is_default = 0) {
    return Add({DI_BUTTON, u(x), u(y), 0, 0, 0, 0, flags, u(is_default), data});
  }
  // Coordinates and flags are narrowed to one byte, so values outside 0 to 255 wrap.
  static uint8_t u(int value) { return static_cast<uint8_t>(value); }

  // The title box, then To with its "(?)" (and with UseCCFields, CC and BCC) and the
  // subject, on rows 3 and 5, or 2 to 5.
  void AddRecipientRows(int right, int bottom, intptr_t title, OutgoingMessage* message) {
    Add({DI_DOUBLEBOX, 3, 1, u(right), u(bottom), 0, 0, 0, 0, title});
    const bool cc = UseCCFields != 0;
    // Without CC fields the To row moves down to row 3 and rows 2 and 4 stay empty, so the subject
    // is on row 5 either way.
    int row = cc ? 2 : 3;
    Text(5, row, 73);
    to_edit = Edit(17, row, 60, "CorvaneRecipient", TextRef(message->To), 1);
    to_book = Button(63, row, TextRef("(?)"), DIF_NOBRACKETS);
    if (cc) {
      Text(5, 3, 174);
      cc_edit = Edit(17, 3, 60, "CorvaneCC", TextRef(message->CC));
      cc_book = Button(63, 3, TextRef("(?)"), DIF_NOBRACKETS);
      Text(5, 4, 175);
      bcc_edit = Edit(17, 4, 60, "CorvaneBCC", TextRef(message->BCC));
      bcc_book = Button(63, 4, TextRef("(?)"), DIF_NOBRACKETS);
    }
    Text(5, 5, 74);
    subject_edit = Edit(17, 5, 64, "CorvaneSubject", TextRef(message->Subject));
  }

  // The edit whose "(?)" button closed the dialog, or -1.
  int BookEdit(int exit) const {
    if (exit == to_book) return to_edit;
    // The exit >= 0 tests keep a dialog result of -1 from matching a CC or BCC button index that
    // is -1 because its row is absent; to_book is always set, so its test needs none.
    if (exit >= 0 && exit == cc_book) return cc_edit;
    if (exit >= 0 && exit == bcc_book) return bcc_edit;
    return -1;
  }

  // Shows the dialog until a button other than "(?)" closes it; each "(?)" lets the
  // address book fill its edit and shows the dialog again as the user left it.
  int Show(FarDialogItem* expanded, int count, int height) const {
    for (;;) {
      int exit = Startup.Dialog(Startup.ModuleNumber, -1, -1, 71, height, kHelpTopic, expanded, count);
      int edit = BookEdit(exit);
      if (edit < 0) return exit;
      // The edit's text passes through a local buffer of kRecipientsSize bytes, which AddressBook
      // may change before it is copied back into the item.
      char recipients[kRecipientsSize];
      CopyText(recipients, expanded[edit].Data);
      AddressBook(recipients);
      CopyText(expanded[edit].Data, recipients);
    }
  }

  void StoreRecipients(const FarDialogItem* expanded, OutgoingMessage* message) const {
    // To and subject always exist; without UseCCFields the record's CC and BCC keep whatever text
    // they had.
    CopyText(message->To, expanded[to_edit].Data);
    CopyText(message->Subject, expanded[subject_edit].Data);
    if (cc_edit >= 0) CopyText(message->CC, expanded[cc_edit].Data);
    if (bcc_edit >= 0) CopyText(message->BCC, expanded[bcc_edit].Data);
  }
};

const char* EntryName(const SendContext* sending, int index) {
  // Without a loaded table only indexes 0 to 3 are valid; every caller here passes 0, 2, 3 or a
  // choice below 4.
  static const char* const kBuiltIn[] = {"", "us-ascii", "koi8-r", "Windows-1251"};
  return sending->Charsets ? sending->Charsets->Entries[index].Name : kBuiltIn[index];
}

int FindIn(const SendContext* sending, const char* name) { return FindCharset(sending->Charsets, name); }

// Entries 0 and 1 need no table; any other must be known and matched to a host table.
bool UsableTarget(const SendContext* sending, const char* name) {
  // With no table loaded FindIn gives -1, so every name is refused. Example: Windows-1251 found at
  // entry 3 is usable only if it was given a TableNumber of 0 or more.
  const int index = FindIn(sending, name);
  if (index == 0 || index == 1) return true;
  return index >= 0 && sending->Charsets->Entries[index].TableNumber >= 0;
}

// Offset of the first selected radio among count items from first; 0 when none is selected.
int SelectedOf(const FarDialogItem* items, int first, int count) {
  for (int i = 0; i < count; ++i) {
    if (items[first + i].Param.Selected) return i;
  }
  return 0;
}

}  // namespace

int SendOptions(SendContext* sending, OutgoingMessage* message, const char* source_name, bool offer_all,
                bool offer_analyse_each) {
  char name[kEditorFileNameSize];
  // source_name may point into name afterwards, so the buffer is declared outside the if.
  if (source_name == nullptr) {
    EditorFileName(name, sizeof(name));
    source_name = name;
  }
  char title[512];
  FormatMsg(title, sizeof(title), 72, "Send %s", source_name);
  char plain_kind[128];
  FormatMsg(plain_kind, sizeof(plain_kind), 76, "Plain text, %d-bit", message->Bits);
  // Table indexes, or -1 for a name not in the table or when no table is loaded; they choose the
  // initial radios.
  const int source = FindIn(sending, message->SourceCharset);
  const int target = FindIn(sending, message->TargetCharset);

  Layout layout;
  layout.AddRecipientRows(67, 17, TextRef(title), message);
  // kinds, sources and targets hold each group's first radio; a group's radios must be added one
  // after another, because selection is set and read at first + offset.
  const int kinds = layout.Radio(17, 7, TextRef(plain_kind), DIF_GROUP);
  layout.Radio(17, 8, 77);
  layout.Radio(17, 9, 78);
  layout.Radio(44, 7, 97);
  layout.Radio(44, 8, 98);
  const int sources = layout.Radio(7, 12, 100, DIF_GROUP);
  layout.Radio(7, 13, 103);
  layout.Radio(7, 14, 101);
  layout.Radio(7, 15, 102);
  layout.Radio(7, 16, TextRef(""));
  // Any index outside 0 to 3, including -1 for an unknown name, selects the fifth source radio
  // with the name shown in its edit.
  const bool source_other = source < 0 || source > 3;
  const int source_edit =
      layout.Edit(11, 16, 31, "UserEncoding", TextRef(source_other ? message->SourceCharset : ""));
  const int targets = layout.Radio(37, 12, 101, DIF_GROUP);
  layout.Radio(37, 13, 102);
  layout.Radio(37, 14, 107);
  layout.Radio(37, 15, TextRef(""));
  // Only user sets count as other targets: an unknown name (-1) does not, and its edit starts
  // empty.
  const bool target_other = target >= kFirstUserCharset;
  const int target_edit = layout.Edit(41, 15, 64, "UserEncodeTo", TextRef(target_other ? message->TargetCharset : ""));
  const int send = layout.Button(3, 18, 11, 0, 1);
  layout.Button(12, 18, 12);
  layout.Text(3, 6, TextRef(""), DIF_SEPARATOR);
  layout.Text(5, 7, 75);
  layout.Text(3, 10, TextRef(""), DIF_SEPARATOR);
  layout.Text(5, 11, 99);
  layout.Text(36, 11, 106);
  // A vertical rule between the two columns of sets, in the console's box characters.
  layout.Text(34, 10, TextRef("\xC2"));
  for (int row = 11; row <= 16; ++row) layout.Text(34, row, TextRef("\xB3"));
  layout.Text(34, 17, TextRef("\xCF"));
  // The two optional buttons are added last so that shortening count drops them from the dialog;
  // analyse_each is offered only together with all.
  const int all = layout.Button(25, 18, 79);
  const int analyse_each = layout.Button(35, 18, 229);

  int count = static_cast<int>(layout.items.size());
  // Example: offer_all false cuts both; offer_all true with offer_analyse_each false cuts only
  // analyse_each.
  if (!offer_all) count -= 2;
  else if (!offer_analyse_each) count -= 1;
  // The vector holds every template item even when fewer are expanded, so the index lookups after
  // the dialog stay in range.
  std::vector<FarDialogItem> items(layout.items.size());
  ExpandDialogTemplate(layout.items.data(), items.data(), count);

  // A kind outside 1 to 5 falls back to kKindPlainText; kind k is the radio at offset k - 1.
  const int kind = message->Kind >= 1 && message->Kind <= 5 ? message->Kind : kKindPlainText;
  items[kinds + kind - 1].Param.Selected = 1;
  items[sources + (source_other ? 4 : source)].Param.Selected = 1;
  int target_radio = 2;  // the same set as the source
  // Entries 2 and 3 map to radios 0 and 1 unless the target equals the source, which keeps radio
  // 2. Example: source 3 and target 2 give radio 0; source 2 and target 2 give radio 2. Entries 0,
  // 1 and unknown names stay at radio 2.
  if (target_other) {
    target_radio = 3;
  } else if (target == 2 || target == 3) {
    target_radio = target == source ? 2 : target - 2;
  }
  items[targets + target_radio].Param.Selected = 1;

  const int exit = layout.Show(items.data(), count, 20);
  // Any other exit leaves the record untouched and is returned as it is.
  if (exit != send && exit != all && exit != analyse_each) return exit;

  layout.StoreRecipients(items.data(), message);
  message->Kind = SelectedOf(items.data(), kinds, 5) + 1;
  // The source is stored before the target because target radio 2 copies it.
  const int source_choice = SelectedOf(items.data(), sources, 5);
  CopyText(message->SourceCharset,
           source_choice < 4 ? EntryName(sending, source_choice) : items[source_edit].Data);
  switch (SelectedOf(items.data(), targets, 4)) {
    case 0: CopyText(message->TargetCharset, EntryName(sending, 2)); break;
    case 1: CopyText(message->TargetCharset, EntryName(sending, 3)); break;
    case 2: CopyText(message->TargetCharset, message->SourceCharset); break;
    default: CopyText(message->TargetCharset, items[target_edit].Data); break;
  }
  // The check runs after every field was stored, so a -1 return leaves the record holding the
  // dialog's choices.
  if (!UsableTarget(sending, message->TargetCharset)) {
    ShowError(Msg(kUnusableTarget));
    return -1;
  }
  // These flags are only set here, never cleared, so a record that had them keeps them after a
  // plain send.
  if (exit == all || exit == analyse_each) message->SameForAll = 1;
  if (exit == analyse_each) message->AnalyseEach = 1;
  return 0;
}

int ShortSendOptions(SendContext* sending, OutgoingMessage* message) {
  const int target = FindIn(sending, message->TargetCharset);
  const bool target_other = target >= kFirstUserCharset;
  Layout layout;
  layout.AddRecipientRows(67, 12, 163, message);
  layout.Text(3, 6, TextRef(""), DIF_SEPARATOR);
  layout.Text(5, 7, 176);
  const int targets = layout.Radio(7, 8, 101, DIF_GROUP);
  layout.Radio(7, 9, 102);
  layout.Radio(7, 10, 107);
  layout.Radio(7, 11, TextRef(""));
  const int target_edit = layout.Edit(11, 11, 28, "UserEncodeTo", TextRef(target_other ? message->TargetCharset : ""));
  const int send = layout.Button(3, 13, 11, 0, 1);
  layout.Button(12, 13, 12);

  const int count = static_cast<int>(layout.items.size());
  std::vector<FarDialogItem> items(layout.items.size());
  ExpandDialogTemplate(layout.items.data(), items.data(), count);
  int target_radio = 2;  // no conversion
  // Same mapping as in SendOptions, except that radio 2 stands for entry 0, so entries 2 and 3
  // always select radios 0 and 1. Example: a target of entry 1 shows radio 2 and, if kept, is
  // stored as entry 0's name.
  if (target_other) {
    target_radio = 3;
  } else if (target == 2 || target == 3) {
    target_radio = target - 2;
  }
  items[targets + target_radio].Param.Selected = 1;

  const int exit = layout.Show(items.data(), count, 15);
  // Only the send button stores anything, and no usability check of the target follows here.
  if (exit != send) return exit;
  layout.StoreRecipients(items.data(), message);
  switch (SelectedOf(items.data(), targets, 4)) {
    case 0: CopyText(message->TargetCharset, EntryName(sending, 2)); break;
    case 1: CopyText(message->TargetCharset, EntryName(sending, 3)); break;
    case 2: CopyText(message->TargetCharset, EntryName(sending, 0)); break;
    default: CopyText(message->TargetCharset, items[target_edit].Data); break;
  }
  return 0;
}

}  // namespace corvane
