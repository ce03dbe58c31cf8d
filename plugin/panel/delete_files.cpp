/*
 * DeleteFilesOf picks what to delete by level: mailbox accounts at the root, the folders of an
 * IMAP4 mailbox at level 1, and messages otherwise. POP3 messages are marked with Delete; IMAP4
 * messages are flagged by unique identifier and expunged at the end, so flags set before a failure
 * are expunged too. The cache is cleared before any deletion, and server deletions wait for
 * downloaded copies to reach the disk.
 */
#include "plugin/panel/delete_files.h"

#include "plugin/config/mailbox_account.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/folder_names.h"
#include "plugin/panel/panel_refresh.h"
#include "plugin/panel/unflushed_copies.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/message_file_name.h"
#include "plugin/shell/message_format.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// A two-button question; true for the first button.
bool Confirm(int title, const char* line, bool blank_line, int yes, int no) {
  // With a blank line: title, text, "", yes, no; without it the buttons move up one place and only
  // four items are shown.
  const char* items[] = {Msg(title), line, "", Msg(yes), Msg(no)};
  if (!blank_line) {
    items[2] = Msg(yes);
    items[3] = Msg(no);
  }
  const int count = blank_line ? 5 : 4;
  // The last two items are buttons; the host gives 0 for the first, the yes button.
  return Startup.Message(Startup.ModuleNumber, 0, nullptr, items, count, 2) == 0;
}

int DeleteMailboxes(Corvane* panel, PluginPanelItem* items, int count) {
  // Asked also in silent mode: accounts are not messages on a server.
  if (!Confirm(18, Msg(19), false, 11, 12)) return FALSE;
  // Every account is deleted before the list is reloaded, and the reload also resets
  // CurrentMailbox, which points into the old list.
  for (int i = 0; i < count; ++i) DeleteMailbox(items[i].FindData.cFileName);
  panel->ReloadMailboxList();
  RefreshPanel(panel);
  return TRUE;
}

int DeleteFolders(Corvane* panel, PluginPanelItem* items, int count, int op_mode) {
  // Without a connected session nothing is asked or deleted, and the result is TRUE.
  if (!panel->Imap || !panel->Imap->Connected) return TRUE;
  if (!Confirm(237, Msg(238), false, 11, 12)) return FALSE;
  for (int i = 0; i < count; ++i) {
    char folder[sizeof(items[i].FindData.cFileName)];
    // The panel's name of a folder becomes the name the server knows it by.
    ServerFolderName(items[i].FindData.cFileName, folder, sizeof(folder));
    if (panel->Imap->DeleteFolder(folder) != 0) {
      // Errors are shown only when op_mode is 0; any mode flag keeps them quiet.
      if (op_mode == 0) ShowError(panel->Imap->LastError());
      // Folders deleted before the failure stay deleted.
      return FALSE;
    }
  }
  return TRUE;
}

// Column 3 holds the message's unique identifier; "0" when the item has none.
const char* UidOf(const PluginPanelItem& item) {
  if (item.CustomColumnData == nullptr || item.CustomColumnNumber <= 3 || item.CustomColumnData[3] == nullptr) {
    return "0";
  }
  return item.CustomColumnData[3];
}

int DeleteMessages(Corvane* panel, PluginPanelItem* items, int count, int op_mode) {
  const bool pop3 = panel->IsPop3Mailbox();
  // The question is put once for the whole batch, before the first deletable item, and names
  // `count`, all the items, not only the deletable ones.
  bool asked = false;
  bool marked = false;
  int result = TRUE;
  for (int i = 0; i < count; ++i) {
    const long n = MessageNumberOf(items[i].FindData.cFileName);
    // A POP3 item whose name gives no message number (0) is skipped; an IMAP4 item is deletable
    // whenever the session is connected.
    const bool deletable = pop3 ? (n != 0 && panel->Pop3 && panel->Pop3->LoggedIn)
                                : (panel->Imap && panel->Imap->Connected);
    if (!deletable) continue;
    if (!asked && (op_mode & OPM_SILENT) == 0) {
      char line[256];
      FormatMsg(line, sizeof(line), 36, "%d", count);
      if (!Confirm(35, line, true, 37, 38)) {
        result = FALSE;
        break;
      }
    }
    asked = true;
    // The two calls report success oppositely: POP3 Delete gives nonzero, IMAP4 UidStore gives 0.
    const bool deleted = pop3 ? panel->Pop3->Delete(static_cast<int>(n)) != 0 : panel->Imap->UidStore(UidOf(items[i])) == 0;
    if (!deleted) {
      if (op_mode == 0) ShowError(pop3 ? panel->Pop3->LastError() : panel->Imap->LastError());
      result = FALSE;
      break;
    }
    marked = true;
  }
  // Messages flagged before a failure go as well.
  if (!pop3 && marked && panel->Imap->Connected && panel->Imap->Expunge() != 0 && op_mode == 0) {
    ShowError(panel->Imap->LastError());
  }
  return result;
}

}  // namespace

int DeleteFilesOf(Corvane* panel, PluginPanelItem* items, int count, int op_mode) {
  // The parts of a message are read, never deleted one by one.
  if (panel->Parts) return FALSE;
  // Cleared before any question, so a refused deletion clears the cache as well.
  panel->ClearCache();
  if (panel->Level == 0) return DeleteMailboxes(panel, items, count);
  // Nothing leaves a server while a copy made of it may not be on disk.
  if (!WaitForCopiesOnDisk(true)) return FALSE;
  // At level 1 an IMAP4 mailbox lists folders, not messages.
  if (panel->Level == 1 && panel->IsImapMailbox()) return DeleteFolders(panel, items, count, op_mode);
  // Reached for a POP3 mailbox at level 1 and for an IMAP4 folder at level 2 or more.
  return DeleteMessages(panel, items, count, op_mode);
}

}  // namespace corvane
