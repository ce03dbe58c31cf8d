/*
 * Fills the host's OpenPluginInfo from the panel's level, mailbox kind and connection. Every text
 * and array the info points to lives in the panel's PanelDescription, because the host reads them
 * after GetPanelInfo returns. The message-list mode takes its column types, widths and full-screen
 * flag from the Columns, Widths and FullSize settings, with MessageColumnTitles turning Columns
 * into titles. FolderWidths is kept between calls: FitFolderColumns widens it, and GetPanelInfo
 * writes its default only while it is still empty.
 */
#include "plugin/panel/panel_description.h"

#include <algorithm>
#include <cstring>

#include "plugin/panel/corvane.h"
#include "plugin/shell/host_ui.h"
#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

// Indices into the key bar's title arrays, so Titles[kF7] is the F7 title.
enum Key { kF1 = 0, kF2, kF3, kF4, kF5, kF6, kF7, kF8 };

// Key bar A: inside a message list. Taking back deletions (F7) and reconnecting
// (Shift+F7) exist for POP3 only; inside an IMAP4 folder both keys are hidden.
void MessageKeyBar(KeyBarTitles* bar, bool pop3) {
  // An empty string, not null, is what hides the key here; the bar was zeroed before this call.
  bar->Titles[kF7] = pop3 ? Msg(39) : "";
  bar->AltTitles[kF6] = Msg(231);
  bar->ShiftTitles[kF1] = Msg(172);
  bar->ShiftTitles[kF2] = Msg(169);
  bar->ShiftTitles[kF3] = Msg(168);
  bar->ShiftTitles[kF7] = pop3 ? Msg(105) : "";
}

// Key bar B: the mailbox list.
void MailboxKeyBar(KeyBarTitles* bar) {
  bar->Titles[kF3] = Msg(257);
  // Keys not named in these loops keep the null left by the zeroing in GetPanelInfo.
  for (int key : {kF5, kF6, kF7}) bar->Titles[key] = "";
  for (int key : {kF3, kF4, kF5, kF6}) bar->AltTitles[key] = "";
  bar->ShiftTitles[kF1] = Msg(172);
  for (int key : {kF2, kF3, kF5, kF6, kF7}) bar->ShiftTitles[key] = "";
  bar->ShiftTitles[kF4] = Msg(170);
}

// Key bar C: the IMAP4 folder list.
void FolderKeyBar(KeyBarTitles* bar) {
  for (int key : {kF3, kF4, kF5}) bar->Titles[key] = "";
  for (int key : {kF3, kF4, kF5, kF6}) bar->AltTitles[key] = "";
  bar->ShiftTitles[kF1] = Msg(172);
  for (int key = kF2; key <= kF8; ++key) bar->ShiftTitles[key] = "";
}

}  // namespace

void FitFolderColumns(PanelDescription* description, const PluginPanelItem* folders, int count) {
  // The counts are three cells wide unless a folder has a longer one.
  size_t widths[3] = {3, 3, 3};
  for (int f = 0; f < count; ++f) {
    // Columns 1 to 3 are read, so a folder needs at least four columns to be measured.
    if (folders[f].CustomColumnData == nullptr || folders[f].CustomColumnNumber < 4) continue;
    for (int c = 0; c < 3; ++c) {
      const char* text = folders[f].CustomColumnData[c + 1];
      if (text != nullptr) widths[c] = std::max(widths[c], std::strlen(text));
    }
  }
  // The first two widths stay 0 and 2; only the three count columns vary.
  FormatText(description->FolderWidths, sizeof(description->FolderWidths), "0,2,%zu,%zu,%zu", widths[0], widths[1],
             widths[2]);
}

void MessageColumnTitles(const char* columns, const char* (&titles)[64]) {
  // Every title starts null, so unrecognised types and columns from the sixth on get none.
  for (const char*& title : titles) title = nullptr;
  const char* start = columns;
  for (int column = 0; column < 64 && start != nullptr; ++column) {
    const char* comma = std::strchr(start, ',');
    if (column < 5) {
      char type[16];
      // The last type has no comma after it, so the buffer's size is passed as the length and the
      // copy is bounded by the buffer alone.
      CopyTextN(type, sizeof(type), start, comma != nullptr ? static_cast<size_t>(comma - start) : sizeof(type));
      // Upper-cased so that "n" or "c1" match too. A type containing N gets the name title even if
      // it also contains S; only C0, C1 and C2 must match exactly.
      UpperAscii(type);
      if (std::strchr(type, 'N') != nullptr) {
        titles[column] = Msg(42);
      } else if (std::strchr(type, 'S') != nullptr) {
        titles[column] = Msg(43);
      } else if (std::strcmp(type, "C0") == 0) {
        titles[column] = Msg(44);
      } else if (std::strcmp(type, "C1") == 0) {
        titles[column] = Msg(109);
      } else if (std::strcmp(type, "C2") == 0) {
        titles[column] = Msg(110);
      }
    }
    start = comma != nullptr ? comma + 1 : nullptr;
  }
}

void GetPanelInfo(Corvane* panel, OpenPluginInfo* info) {
  PanelDescription& d = panel->Description;
  // FolderName wins over CurrentName; when both are empty the title falls back to the same text
  // used as Format.
  const char* directory = panel->FolderName[0] != '\0' ? panel->FolderName : panel->CurrentName;
  FormatText(d.Title, sizeof(d.Title), " %s ", directory[0] != '\0' ? directory : Msg(86));
  if (panel->Parts) {
    // Inside a message the host is told the message's (or attached message's) name,
    // so that ".." puts its cursor back on it.
    FormatText(d.Title, sizeof(d.Title), " %s: %s ", directory, panel->Parts->directory.c_str());
    directory = panel->Parts->directory.c_str();
  }
  // Inside a mailbox the title says whether its connection is encrypted.
  const CVSocket* socket = panel->Level == 0 ? nullptr
                           : panel->IsPop3Mailbox() && panel->Pop3 ? &panel->Pop3->Socket
                           : panel->IsImapMailbox() && panel->Imap ? &panel->Imap->Socket
                                                                   : nullptr;
  if (socket != nullptr && socket->Encrypted()) AppendFormat(d.Title, sizeof(d.Title), "[%s] ", Msg(382));

  // Modes is cleared on every call, so any field not set below reads as zero.
  std::memset(d.Modes, 0, sizeof(d.Modes));
  d.MailboxTitles[0] = Msg(40);
  d.MailboxTitles[1] = Msg(41);
  d.Modes[kMailboxListMode].ColumnTypes = "N,C0";
  d.Modes[kMailboxListMode].ColumnWidths = "20,0";
  d.Modes[kMailboxListMode].ColumnTitles = d.MailboxTitles;

  MessageColumnTitles(Columns, d.MessageTitles);
  d.Modes[kMessageListMode].ColumnTypes = Columns;
  d.Modes[kMessageListMode].ColumnWidths = Widths;
  d.Modes[kMessageListMode].ColumnTitles = d.MessageTitles;
  d.Modes[kMessageListMode].FullScreen = FullSize;
  d.Modes[kMessageListMode].DetailedStatus = 1;

  for (int i = 0; i < 5; ++i) d.FolderTitles[i] = Msg(155 + i);
  d.Modes[kFolderListMode].ColumnTypes = "N,C0,C1,C2,C3";
  // The default applies only until FitFolderColumns has filled FolderWidths.
  if (d.FolderWidths[0] == '\0') CopyText(d.FolderWidths, "0,2,3,3,3");
  d.Modes[kFolderListMode].ColumnWidths = d.FolderWidths;
  d.Modes[kFolderListMode].ColumnTitles = d.FolderTitles;

  std::memset(&d.KeyBar, 0, sizeof(d.KeyBar));
  // Level 0 shows the mailbox bar, level 1 of an IMAP4 mailbox the folder bar, and everything else
  // the message bar, which also covers POP3 at level 1 and IMAP4 folders at level 2 or deeper.
  if (panel->Level == 0) {
    MailboxKeyBar(&d.KeyBar);
  } else if (panel->Level == 1 && panel->IsImapMailbox()) {
    FolderKeyBar(&d.KeyBar);
  } else {
    MessageKeyBar(&d.KeyBar, panel->IsPop3Mailbox());
  }

  // info is zeroed first so every field not set here is zero or null.
  std::memset(info, 0, sizeof(*info));
  info->StructSize = sizeof(OpenPluginInfo);
  info->Flags = OPIF_USEHIGHLIGHTING | OPIF_ADDDOTS | OPIF_RAWSELECTION | OPIF_SHOWNAMESONLY | OPIF_SHOWPRESERVECASE;
  info->HostFile = nullptr;
  // CurDir points into the panel's own strings and stays valid only while they are unchanged.
  info->CurDir = directory;
  info->Format = Msg(86);
  info->PanelTitle = d.Title;
  info->PanelModesArray = d.Modes;
  info->PanelModesNumber = 3;
  info->StartPanelMode = '0';
  info->StartSortMode = SM_NAME;
  info->StartSortOrder = 0;
  info->KeyBar = &d.KeyBar;
}

}  // namespace corvane
