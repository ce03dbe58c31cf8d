#include "plugin/panel/navigation.h"

#include <cstring>
#include <memory>
#include <string>

#include "api/plugin_api.h"
#include "plugin/compose/connection_security.h"
#include "plugin/panel/corvane.h"
#include "plugin/panel/folder_names.h"
#include "plugin/panel/session_reopen.h"
#include "plugin/panel/message_folder.h"
#include "plugin/panel/panel_description.h"
#include "plugin/shell/dialog_template.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

void SetViewMode(Corvane* panel, int mode) { Startup.Control(panel->handle(), FCTL_SETVIEWMODE, &mode); }

void BackToRoot(Corvane* panel) {
  panel->CurrentName[0] = '\0';
  panel->FolderName[0] = '\0';
  panel->CurrentMailbox = nullptr;
  panel->Level = 0;
  panel->OpenFolders.clear();
}

// The folder list of the mailbox, when the folder the panel stood in cannot be
// selected again. The host reads the panel anew after the call.
void BackToFolderList(Corvane* panel) {
  panel->Level = 1;
  panel->FolderName[0] = '\0';
  panel->OpenFolders.clear();
  Startup.Control(panel->handle(), FCTL_UPDATEPANEL, nullptr);
}

// A closed folder, or a failed SELECT, leaves the server with none selected: the
// folder the panel shows now is selected again, or every fetch of its listing fails.
void SelectShownFolder(Corvane* panel) {
  const std::string shown = panel->OpenFolders.back();
  if (panel->Imap->Select(shown.c_str()) == 0) {
    CopyText(panel->SelectedFolder, shown.c_str());
    CopyText(panel->FolderName, shown.c_str());
    return;
  }
  ShowError(panel->Imap->LastError());
  BackToFolderList(panel);
}

int KeepAliveSeconds(const MailboxAccount& mailbox) { return mailbox.Timeout > 0 ? mailbox.Timeout * 60 : 0; }

int EnterMailbox(Corvane* panel, const char* directory) {
  panel->Level = 1;
  panel->CurrentMailbox = nullptr;
  for (int i = 0; i < panel->MailboxCount; ++i) {
    if (std::strcmp(panel->MailboxList[i].MailboxName, directory) == 0) {
      panel->CurrentMailbox = &panel->MailboxList[i];
      break;
    }
  }
  if (panel->CurrentMailbox == nullptr) {
    BackToRoot(panel);
    return FALSE;
  }
  if (AskLogin(panel, panel->CurrentMailbox) == -1) {
    BackToRoot(panel);
    return FALSE;
  }
  // A password that would go out in clear text and was not allowed to: the user's own
  // cancel, shown by nothing further.
  TlsSetup asked;
  if (!PrepareConnection(&asked, panel->CurrentMailbox, AccountServer::kIncoming)) {
    BackToRoot(panel);
    return FALSE;
  }
  bool pop3 = panel->CurrentMailbox->Type == kMailboxPop3;
  int connected = pop3 ? ConnectPop3(panel) : ConnectImap(panel);
  if (connected) return TRUE;
  ShowError(pop3 ? panel->Pop3->LastError() : panel->Imap->LastError());
  panel->EndSession();
  BackToRoot(panel);
  return FALSE;
}

int LeaveFolder(Corvane* panel) {
  // Over a lost connection there is nothing to close; the folder list that follows
  // opens a new one.
  if (!panel->Imap->ConnectionWorks() || panel->Imap->CloseMailbox() == 0) {
    panel->Level -= 1;
    if (!panel->OpenFolders.empty()) panel->OpenFolders.pop_back();
    if (panel->Level >= 2 && !panel->OpenFolders.empty()) SelectShownFolder(panel);
    return TRUE;
  }
  ShowError(panel->Imap->LastError());
  panel->Level = 0;
  panel->EndSession();
  BackToRoot(panel);
  SetViewMode(panel, kMailboxListMode);
  return FALSE;
}

int EnterFolder(Corvane* panel, const char* directory, const char* saved_name) {
  int selected = kImapConnectionFailed;
  if (panel->IsImapMailbox() && panel->Imap && ReopenLostSession(panel)) {
    char folder[kSelectedFolderSize];
    ServerFolderName(directory, folder, sizeof folder);
    selected = panel->Imap->Select(folder);
    if (selected == kImapOk) {
      panel->Level += 1;
      CopyText(panel->SelectedFolder, folder);
      panel->OpenFolders.emplace_back(folder);
      return TRUE;
    }
    ShowError(panel->Imap->LastError());
  }
  panel->FolderName[0] = '\0';
  CopyText(panel->CurrentName, saved_name);
  // Inside a folder the panel stays where it was; a server that refused the SELECT
  // has left none selected.
  bool answered = selected == kImapNo || selected == kImapBad;
  if (answered && panel->Level >= 2 && !panel->OpenFolders.empty()) SelectShownFolder(panel);
  return FALSE;
}

}  // namespace

int ConnectImap(Corvane* panel) {
  const MailboxAccount& box = *panel->CurrentMailbox;
  panel->SetImap(std::make_unique<IMAP>(DebugSession != 0, ImapLogPath, KeepAliveSeconds(box)));
  IMAP& imap = *panel->Imap;
  if (!PrepareConnection(&imap.Socket.Tls, panel->CurrentMailbox, AccountServer::kIncoming)) return 0;
  return imap.Connect(box.POPserver, static_cast<int>(box.POPport)) == 0 &&
         imap.Login(box.SessionLogin, box.SessionPassword) == 0 && imap.Capability() == 0;
}

int ConnectPop3(Corvane* panel) {
  const MailboxAccount& box = *panel->CurrentMailbox;
  panel->SetPop3(std::make_unique<MailClient>(DebugSession, PopLogPath, KeepAliveSeconds(box)));
  if (!PrepareConnection(&panel->Pop3->Socket.Tls, panel->CurrentMailbox, AccountServer::kIncoming)) return 0;
  return panel->Pop3->Login(box.POPserver, box.SessionLogin, box.SessionPassword, static_cast<int>(box.POPport));
}

int SetDirectoryOf(Corvane* panel, const char* directory, int op_mode) {
  // The host's file search never enters mailboxes or folders.
  if ((op_mode & OPM_FIND) != 0 || std::strcmp(directory, "\\") == 0 || std::strcmp(directory, "/") == 0) {
    return FALSE;
  }
  if (panel->Parts) return SetPartsDirectory(panel, directory);
  panel->ClearCache();
  char saved_name[kPanelNameSize];
  CopyText(saved_name, panel->CurrentName);

  bool up = std::strcmp(directory, "..") == 0;
  if (!up) {
    CopyText(panel->Level == 0 ? panel->CurrentName : panel->FolderName, directory);
  } else if (panel->Level <= 1) {
    panel->CurrentName[0] = '\0';
  } else {
    panel->FolderName[0] = '\0';
  }

  if (up) {
    if (panel->Level == 1) {
      panel->Level = 0;
      panel->EndSession();
      panel->CurrentMailbox = nullptr;
      panel->OpenFolders.clear();
      SetViewMode(panel, kMailboxListMode);
      return TRUE;
    }
    if (panel->Level >= 2 && panel->IsImapMailbox() && panel->Imap) return LeaveFolder(panel);
    Startup.Control(panel->handle(), FCTL_CLOSEPLUGIN, const_cast<char*>(".."));
    return TRUE;
  }
  if (panel->Level == 0) return EnterMailbox(panel, directory);
  return EnterFolder(panel, directory, saved_name);
}

int AskLogin(Corvane*, MailboxAccount* mailbox) {
  if (mailbox->Login[0] != '\0' && mailbox->Password[0] != '\0') return 0;
  // With a login but no password the user only needs to type the password.
  bool focus_password = mailbox->SessionPassword[0] == '\0' && mailbox->SessionLogin[0] != '\0';
  const DialogTemplateItem templates[] = {
      {DI_EDIT, 12, 2, 42, 0, static_cast<uint8_t>(focus_password ? 0 : 1), 0, 0, 0, TextRef(mailbox->SessionLogin)},
      {DI_PSWEDIT, 12, 4, 42, 0, static_cast<uint8_t>(focus_password ? 1 : 0), 0, 0, 0,
       TextRef(mailbox->SessionPassword)},
      {DI_TEXT, 2, 2, 0, 0, 0, 0, 0, 0, 32},
      {DI_TEXT, 2, 4, 0, 0, 0, 0, 0, 0, 33},
      {DI_BUTTON, 18, 6, 0, 0, 0, 0, 0, 1, 11},
      {DI_SINGLEBOX, 0, 0, 44, 7, 0, 0, 0, 0, 34},
  };
  FarDialogItem items[6];
  ExpandDialogTemplate(templates, items, 6);
  if (Startup.Dialog(Startup.ModuleNumber, -1, -1, 45, 8, "Contents", items, 6) == -1) return -1;
  CopyTextN(mailbox->SessionLogin, sizeof(mailbox->SessionLogin), items[0].Data, 79);
  CopyTextN(mailbox->SessionPassword, sizeof(mailbox->SessionPassword), items[1].Data, 79);
  return 0;
}

}  // namespace corvane
