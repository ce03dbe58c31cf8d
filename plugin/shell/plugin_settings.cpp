#include "plugin/shell/plugin_settings.h"

#include <cstring>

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
constexpr int kAnyNumber = 0x7FFFFFFF;

using T = SettingType;

// name, type, variable, default number, default text, range, read size (texts)
const PluginSetting kSettings[] = {
    {"AddToDisksMenu", T::kNumber, &AddToDisksMenu, 1, nullptr, 0, 1, 0, 0},
    {"DisksMenuDigit", T::kNumber, &DisksMenuDigit, 1, nullptr, 0, 9, 0, 0},
    {"Extension", T::kText, Extension, 0, kDefaultExtension, 0, 0, 4, 19},
    {"DebugSession", T::kNumber, &DebugSession, 0, nullptr, 0, 1, 0, 0},
    {"LeadZero", T::kNumber, &LeadZero, 0, nullptr, 0, kAnyNumber, 0, 0},
    {"FullSize", T::kNumber, &FullSize, 0, nullptr, 0, 1, 0, 0},
    {"Columns", T::kText, Columns, 0, kDefaultColumns, 0, 0, 500, 0},
    {"Widths", T::kText, Widths, 0, kDefaultWidths, 0, 0, 500, 0},
    {"DefaultCharset", T::kText, DefaultCharset, 0, kDefaultCharsetName, 0, 0, sizeof(DefaultCharset), 0},
    {"DefaultOutCharset", T::kText, DefaultOutCharset, 0, kDefaultCharsetName, 0, 0, sizeof(DefaultOutCharset), 0},
    {"Timeout", T::kSharedNumber, &Timeout, kDefaultTimeout, nullptr, 0, kAnyNumber, 0, 0},
    {"QuickViewLines", T::kNumber, &QuickViewLines, 0, nullptr, 0, kAnyNumber, 0, 0},
    {"QuickViewBytes", T::kNumber, &QuickViewBytes, 0, nullptr, 0, kAnyNumber, 0, 0},
    {"UseCCFields", T::kNumber, &UseCCFields, 0, nullptr, 0, 1, 0, 0},
    {"SaveMessages", T::kNumber, &SaveMessages, 0, nullptr, 0, 1, 0, 0},
    {"SaveDir", T::kText, SaveDir, 0, "", 0, 0, sizeof(SaveDir), 0},
    {"SearchHeader", T::kNumber, &SearchHeader, 0, nullptr, 0, 1, 0, 0},
    {"ResumeDownload", T::kNumber, &ResumeDownload, 0, nullptr, 0, 1, 0, 0},
    {"UseMessageDate", T::kNumber, &UseMessageDate, 0, nullptr, 0, 1, 0, 0},
    {"NewMessageScript", T::kText, NewMessageScript, 0, "", 0, 0, sizeof(NewMessageScript), 0},
    {"ReplyScript", T::kText, ReplyScript, 0, "", 0, 0, sizeof(ReplyScript), 0},
    {"NameFormat", T::kText, NameFormat, 0, "", 0, 0, sizeof(NameFormat), 0},
    {"UseNameFt", T::kNumber, &UseNameFt, 0, nullptr, 0, 1, 0, 0},
    {"IMAP_Inbox", T::kText, IMAP_Inbox, 0, kDefaultImapInbox, 0, 0, sizeof(IMAP_Inbox), 0},
    {"AdrBookFld", T::kText, AdrBookFld, 0, kDefaultAdrBookFld, 0, 0, sizeof(AdrBookFld), 0},
    {"AdrBookDelim", T::kText, AdrBookDelim, 0, kDefaultAdrBookDelim, 0, 0, sizeof(AdrBookDelim), 0},
    {"AdrBookSort", T::kText, AdrBookSort, 0, kDefaultAdrBookSort, 0, 0, sizeof(AdrBookSort), 0},
    {"PasswordKey", T::kText, PasswordKey, 0, kDefaultPasswordKey, 0, 0, sizeof(PasswordKey), 0},
};

void Read(const PluginSetting& setting, size_t read_size) {
  switch (setting.Type) {
    case T::kNumber:
      ReadInt(kRoot, CommonPath, "", setting.Name, static_cast<int*>(setting.Value), setting.DefaultNumber);
      return;
    case T::kSharedNumber: {
      int read = setting.DefaultNumber;
      ReadInt(kRoot, CommonPath, "", setting.Name, &read, setting.DefaultNumber);
      static_cast<std::atomic<int>*>(setting.Value)->store(read);
      return;
    }
    case T::kText:
      ReadString(kRoot, CommonPath, "", setting.Name, static_cast<char*>(setting.Value), setting.DefaultText,
                 read_size);
      return;
  }
}

void Write(const PluginSetting& setting) {
  switch (setting.Type) {
    case T::kNumber:
      WriteInt(kRoot, CommonPath, "", setting.Name, *static_cast<const int*>(setting.Value));
      return;
    case T::kSharedNumber:
      WriteInt(kRoot, CommonPath, "", setting.Name, static_cast<const std::atomic<int>*>(setting.Value)->load());
      return;
    case T::kText:
      WriteString(kRoot, CommonPath, "", setting.Name, static_cast<const char*>(setting.Value));
      return;
  }
}

}  // namespace

const PluginSetting* PluginSettings(size_t* count) {
  *count = sizeof(kSettings) / sizeof(kSettings[0]);
  return kSettings;
}

const PluginSetting* FindPluginSetting(const char* name) {
  for (const PluginSetting& setting : kSettings) {
    if (std::strcmp(setting.Name, name) == 0) return &setting;
  }
  return nullptr;
}

bool ReadPluginSetting(const char* name) {
  const PluginSetting* setting = FindPluginSetting(name);
  if (setting == nullptr) return false;
  Read(*setting, setting->PageReadSize != 0 ? setting->PageReadSize : setting->ReadSize);
  return true;
}

bool WritePluginSetting(const char* name) {
  const PluginSetting* setting = FindPluginSetting(name);
  if (setting == nullptr) return false;
  Write(*setting);
  return true;
}

void ReadPluginSettings() {
  for (const PluginSetting& setting : kSettings) Read(setting, setting.ReadSize);
  unsigned char key[kPasswordKeySize];
  if (!ParsePasswordKey(PasswordKey, key)) CopyText(PasswordKey, kDefaultPasswordKey);
}

}  // namespace corvane
