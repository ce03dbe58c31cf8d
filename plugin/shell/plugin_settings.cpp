/*
 * Defines the plugin-wide setting variables and loads them from the Common key at start. Every
 * read goes through local wrappers that bind the user root, CommonPath and an empty sub path, and
 * each read leaves its default in the variable when the value is missing or unusable. Timeout
 * takes a separate path because it is atomic, and the password key is checked after it is read.
 */
#include "plugin/shell/plugin_settings.h"

#include "plugin/shell/password_scrambling.h"
#include "plugin/shell/settings_store.h"
#include "plugin/shell/startup.h"
#include "plugin/shell/text.h"

namespace corvane {

int AddToDisksMenu;
int DisksMenuDigit;
char Extension[20];
int DebugSession;
int LeadZero;
int FullSize;
char Columns[512];
char Widths[512];
char DefaultCharset[20];
char DefaultOutCharset[20];
std::atomic<int> Timeout{kDefaultTimeout};
int QuickViewLines;
int QuickViewBytes;
int UseCCFields;
int SaveMessages;
char SaveDir[260];
int SearchHeader;
int ResumeDownload;
int UseMessageDate;
char NewMessageScript[100];
char ReplyScript[100];
char NameFormat[100];
int UseNameFt;
char IMAP_Inbox[512];
char AdrBookFld[4];
char AdrBookDelim[2];
char AdrBookSort[2];
char PasswordKey[19];

namespace {

const uint32_t kRoot = HKEY_CURRENT_USER_ROOT;

// Shadows the store's ReadInt with root and path bound; the qualified name inside reaches the
// store version, not this one.
void ReadInt(const char* name, int* value, int default_value) {
  corvane::ReadInt(kRoot, CommonPath, "", name, value, default_value);
}

void ReadString(const char* name, char* buffer, size_t read_size, const char* default_text) {
  corvane::ReadString(kRoot, CommonPath, "", name, buffer, default_text, read_size);
}

}  // namespace

// Reads into a local int and publishes it with one store; returns the store's 1 or 0.
int ReadAtomicInt(const char* name, std::atomic<int>& value, int default_value) {
  int read = default_value;
  int found = corvane::ReadInt(kRoot, CommonPath, "", name, &read, default_value);
  value.store(read);
  return found;
}

void ReadPluginSettings() {
  // The read sizes are those the values have always been read with: a stored text
  // that needs more is ignored and the default used.
  ReadInt("AddToDisksMenu", &AddToDisksMenu, 1);
  ReadInt("DisksMenuDigit", &DisksMenuDigit, 1);
  // Read through 4 bytes though the array holds 20, so a stored extension of four or more
  // characters gives the default.
  ReadString("Extension", Extension, 4, kDefaultExtension);
  ReadInt("DebugSession", &DebugSession, 0);
  ReadInt("LeadZero", &LeadZero, 0);
  ReadInt("FullSize", &FullSize, 0);
  ReadString("Columns", Columns, 500, kDefaultColumns);
  ReadString("Widths", Widths, 500, kDefaultWidths);
  ReadString("DefaultCharset", DefaultCharset, 20, kDefaultCharsetName);
  ReadString("DefaultOutCharset", DefaultOutCharset, 20, kDefaultCharsetName);
  ReadAtomicInt("Timeout", Timeout, kDefaultTimeout);
  ReadInt("QuickViewLines", &QuickViewLines, 0);
  ReadInt("QuickViewBytes", &QuickViewBytes, 0);
  ReadInt("UseCCFields", &UseCCFields, 0);
  ReadInt("SaveMessages", &SaveMessages, 0);
  ReadString("SaveDir", SaveDir, 260, "");
  ReadInt("SearchHeader", &SearchHeader, 0);
  ReadInt("ResumeDownload", &ResumeDownload, 0);
  ReadInt("UseMessageDate", &UseMessageDate, 0);
  ReadString("NewMessageScript", NewMessageScript, 100, "");
  ReadString("ReplyScript", ReplyScript, 100, "");
  ReadString("NameFormat", NameFormat, 100, "");
  ReadInt("UseNameFt", &UseNameFt, 0);
  ReadString("IMAP_Inbox", IMAP_Inbox, 512, kDefaultImapInbox);
  ReadString("AdrBookFld", AdrBookFld, 4, kDefaultAdrBookFld);
  ReadString("AdrBookDelim", AdrBookDelim, 2, kDefaultAdrBookDelim);
  ReadString("AdrBookSort", AdrBookSort, 2, kDefaultAdrBookSort);
  ReadString("PasswordKey", PasswordKey, sizeof(PasswordKey), kDefaultPasswordKey);
  unsigned char key[kPasswordKeySize];
  // A stored key that ParsePasswordKey rejects is replaced by the default; the parsed bytes in key
  // serve only as the check and are dropped.
  if (!ParsePasswordKey(PasswordKey, key)) CopyText(PasswordKey, kDefaultPasswordKey);
}

}  // namespace corvane
