#include "plugin/shell/startup.h"

#include <cstddef>
#include <cstring>

#include "platform/code_page.h"

#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

PluginStartupInfo Startup;
char PluginRootPath[kKeyPathSize];
char MailboxesPath[kKeyPathSize];
char CommonPath[kKeyPathSize];
char PopLogPath[CORVANE_MODULE_NAME_SIZE];
char SmtpLogPath[CORVANE_MODULE_NAME_SIZE];
char ImapLogPath[CORVANE_MODULE_NAME_SIZE];
char AddressBookPath[CORVANE_MODULE_NAME_SIZE];

// The console code page came later: a host without it is still recent enough.
bool HostIsRecentEnough() {
  return Startup.StructSize >= static_cast<int>(offsetof(PluginStartupInfo, ConsoleCodePage));
}

void TakeConsoleCodePage() {
  const bool named = Startup.StructSize >= static_cast<int>(offsetof(PluginStartupInfo, ConsoleCodePage) +
                                                            sizeof(Startup.ConsoleCodePage));
  platform::SetConsoleCodePage(named ? Startup.ConsoleCodePage : platform::kCp866CodePage);
}

void PathBesideModule(char* out, size_t capacity, const char* module_name, const char* extension) {
  CopyText(out, capacity, module_name);
  // Only a dot in the file name itself starts the extension; a dot in a folder name
  // (such as ~/.local) must not cut the path.
  char* name = std::strrchr(out, '/');
  name = name == nullptr ? out : name + 1;
  char* dot = std::strrchr(name, '.');
  if (dot != nullptr) {
    dot[1] = '\0';
  } else {
    AppendText(out, capacity, ".");
  }
  AppendText(out, capacity, extension);
}

void InitialiseFromHost(const PluginStartupInfo* info) {
  // A smaller record from an older host is copied as far as it goes; the rest stays
  // zero, and OpenPlugin refuses to work with such a host.
  std::memset(&Startup, 0, sizeof(Startup));
  size_t size = info->StructSize > 0 ? static_cast<size_t>(info->StructSize) : 0;
  std::memcpy(&Startup, info, size < sizeof(Startup) ? size : sizeof(Startup));
  Startup.ModuleName[sizeof(Startup.ModuleName) - 1] = '\0';
  TakeConsoleCodePage();

  FormatText(PluginRootPath, sizeof(PluginRootPath), "%s\\Corvane", Startup.RootKey ? Startup.RootKey : "");
  FormatText(MailboxesPath, sizeof(MailboxesPath), "%s\\Mailboxes", PluginRootPath);
  FormatText(CommonPath, sizeof(CommonPath), "%s\\Common", PluginRootPath);

  PathBesideModule(PopLogPath, sizeof(PopLogPath), Startup.ModuleName, "pop");
  PathBesideModule(SmtpLogPath, sizeof(SmtpLogPath), Startup.ModuleName, "out");
  PathBesideModule(ImapLogPath, sizeof(ImapLogPath), Startup.ModuleName, "imap");
  PathBesideModule(AddressBookPath, sizeof(AddressBookPath), Startup.ModuleName, "adr");

  ReadPluginSettings();
}

}  // namespace corvane
