// The plugin-wide settings: one variable per value of the Common key, named like the
// value, read at start and changed in place by the configuration pages.
#pragma once

#include <atomic>

namespace corvane {

extern int AddToDisksMenu;      // list the plugin in the disks menu
extern int DisksMenuDigit;      // hot-key digit of that entry
extern char Extension[20];      // message file extension (read through 4 bytes at start)
extern int DebugSession;        // write the session logs
extern int LeadZero;            // digits message numbers are padded to in file names
extern int FullSize;            // message list shown full screen
extern char Columns[512];       // column types of the message list
extern char Widths[512];        // column widths of the message list
extern char DefaultCharset[20];     // set assumed for incoming headers that name none
extern char DefaultOutCharset[20];  // initial target set of a new message
extern std::atomic<int> Timeout;    // network time-out in seconds; keep-alive threads read it
extern int QuickViewLines;      // body lines of a POP3 quick view
extern int QuickViewBytes;      // body bytes of an IMAP4 quick view
extern int UseCCFields;         // send options offer Cc and Bcc
extern int SaveMessages;        // keep a copy of every sent message
extern char SaveDir[260];       // folder of those copies
extern int SearchHeader;        // texts to send may begin with a header block
extern int ResumeDownload;      // offer to resume interrupted IMAP4 downloads
extern int UseMessageDate;      // downloaded files get the message's date
extern char NewMessageScript[100];
extern char ReplyScript[100];
extern char NameFormat[100];    // name pattern of downloaded messages
extern int UseNameFt;           // name downloads by NameFormat
extern char IMAP_Inbox[512];    // IMAP4 folder patterns separated by ";"
extern char AdrBookFld[4];      // address-book field letters
extern char AdrBookDelim[2];    // address-book field delimiter
extern char AdrBookSort[2];     // address-book sort letter
// Key that stored passwords are scrambled with: 9 bytes of 0x01 to 0x7F written as 18
// hexadecimal digits. Only a hand edit of the registry changes it, and passwords
// stored under another key no longer read back.
extern char PasswordKey[19];

// Defaults, shared by the start-up read and the configuration pages.
inline constexpr const char* kDefaultExtension = "MSG";
inline constexpr const char* kDefaultColumns = "N,S,C0,C1,C2";
inline constexpr const char* kDefaultWidths = "10,6,8,6,0";
inline constexpr const char* kDefaultCharsetName = "koi8-r";
inline constexpr const char* kDefaultImapInbox = "\"INBOX\"";
inline constexpr const char* kDefaultAdrBookFld = "NEC";
inline constexpr const char* kDefaultAdrBookDelim = "|";
inline constexpr const char* kDefaultAdrBookSort = "N";
inline constexpr int kDefaultTimeout = 60;
inline constexpr const char* kDefaultPasswordKey = "5A3C712E4917660B53";

// One value of the Common key as the table of settings describes it.
enum class SettingType { kNumber, kSharedNumber, kText };
struct PluginSetting {
  const char* Name;  // the registry value, also the variable's name
  SettingType Type;
  void* Value;       // int, std::atomic<int> or char[ReadSize at least]
  int DefaultNumber;
  const char* DefaultText;
  // Numbers: the values the settings pages offer (a stored value outside is kept as
  // it is). Texts: the size they are read with at start; a stored text that needs
  // more is ignored and the default used. PageReadSize, when not 0, is the size the
  // settings page reads with instead (only Extension has always differed).
  int Min;
  int Max;
  size_t ReadSize;
  size_t PageReadSize;
};

// Every plugin-wide setting, in the order the plugin has always read them.
const PluginSetting* PluginSettings(size_t* count);
// The entry named `name` (case as in the table); null when there is none.
const PluginSetting* FindPluginSetting(const char* name);

// Reads every value of the Common key, in the order of the table.
void ReadPluginSettings();
// Reads or writes one setting by name, the way the settings pages do (a read uses
// PageReadSize where the table gives one). False for a name not in the table.
bool ReadPluginSetting(const char* name);
bool WritePluginSetting(const char* name);

}  // namespace corvane
