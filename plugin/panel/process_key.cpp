/*
 * Dispatches the plugin's keys by panel level and mailbox kind. Inside a message's parts only
 * Ctrl+PgDn is taken. Otherwise Enter or Ctrl+PgDn on a POP3 message list or an IMAP4 folder opens
 * the message, and the remaining keys are checked in order, each tied to one control state and
 * level. A matched key returns TRUE; every other key goes back to the host.
 */
#include "plugin/panel/process_key.h"

#include "api/plugin_api.h"
#include "plugin/compose/address_book.h"
#include "plugin/filters/pattern_filter.h"
#include "plugin/panel/about.h"
#include "plugin/panel/copy_messages.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/folder_keys.h"
#include "plugin/panel/mailbox_keys.h"
#include "plugin/panel/message_folder.h"
#include "plugin/panel/panel_refresh.h"
#include "plugin/panel/quick_view.h"
#include "plugin/panel/session_keys.h"

namespace corvane {

namespace {

constexpr unsigned kNone = 0;
// The virtual-key code of R, used for Ctrl+R.
constexpr int kKeyR = 0x52;

}  // namespace

int ProcessKeyOf(Corvane* panel, int key, unsigned int control_state) {
  const bool root = panel->Level == 0;
  const bool in_mailbox = panel->Level >= 1;
  const bool pop3 = in_mailbox && panel->IsPop3Mailbox();
  const bool folder_list = panel->Level == 1 && panel->IsImapMailbox();
  const bool in_folder = panel->Level >= 2 && panel->IsImapMailbox();
  // Enter without modifiers, or Ctrl+PgDn.
  const bool open_key = (key == VK_RETURN && control_state == kNone) || (key == VK_NEXT && control_state == PKF_CONTROL);

  if (panel->Parts) {
    // Inside a message the host's own keys act on the parts: Enter and ".." move
    // between its folders through SetDirectory.
    if (key == VK_NEXT && control_state == PKF_CONTROL) return EnterAttachedMessage(panel);
    return FALSE;
  }
  // This covers POP3 at any mailbox level and IMAP4 only inside a folder; Enter on the IMAP4
  // folder list is left to the host.
  if (open_key && (pop3 || in_folder)) return OpenMessageFolder(panel);

  if (key == VK_F1 && control_state == PKF_SHIFT) {
    AddressBook(nullptr);
  } else if (key == VK_F3 && control_state == kNone && root) {
    ShowAbout();
  } else if (key == VK_F7 && control_state == kNone && pop3) {
    ResetMarks(panel);
  } else if (key == VK_F7 && control_state == PKF_SHIFT && in_mailbox) {
    panel->ClearCache();
    if (pop3) Reconnect(panel);
  } else if (key == kKeyR && control_state == PKF_CONTROL && in_mailbox) {
    panel->ClearCache();
    if (pop3) {
      Reconnect(panel);
    } else {
      RefreshPanel(panel);
    }
  } else if (key == VK_F4 && control_state == PKF_SHIFT && root) {
    NewMailbox(panel);
  } else if (key == VK_F4 && control_state == kNone && root) {
    EditMailboxUnderCursor(panel);
  } else if ((key == VK_F2 || key == VK_F3) && control_state == PKF_SHIFT && in_mailbox) {
    // Shift+F2 opens the editor and Shift+F3 the viewer.
    QuickView(panel, key == VK_F2);
  } else if (key == VK_F6 && control_state == PKF_ALT && (pop3 || in_folder)) {
    ApplyPatternFilter(panel->handle());
  } else if (key == VK_F7 && control_state == kNone && folder_list) {
    CreateFolder(panel);
  } else if (key == VK_F6 && control_state == kNone && folder_list) {
    RenameFolder(panel);
  } else if ((key == VK_F6 || key == VK_F5) && control_state == PKF_SHIFT && in_folder) {
    // Shift+F6 passes true and Shift+F5 false.
    CopyMessagesToFolder(panel, key == VK_F6);
  } else {
    return FALSE;
  }
  // TRUE even when the chosen action ended up doing nothing.
  return TRUE;
}

}  // namespace corvane
