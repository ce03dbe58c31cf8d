// What exists once per loaded library: the copy of the host's startup record, the
// registry paths and the paths of the files kept beside the library.
#pragma once

#include "api/plugin_api.h"
#include "plugin/shell/settings_store.h"

namespace corvane {

extern PluginStartupInfo Startup;

// Registry paths below the user's root.
extern char PluginRootPath[kKeyPathSize];  // "<RootKey>\Corvane"
extern char MailboxesPath[kKeyPathSize];   // "<plugin root>\Mailboxes"
extern char CommonPath[kKeyPathSize];      // "<plugin root>\Common"

// Files beside the library: its path with the extension replaced.
extern char PopLogPath[CORVANE_MODULE_NAME_SIZE];       // .pop  POP3 session log
extern char SmtpLogPath[CORVANE_MODULE_NAME_SIZE];      // .out  SMTP session log
extern char ImapLogPath[CORVANE_MODULE_NAME_SIZE];      // .imap IMAP4 session log
extern char AddressBookPath[CORVANE_MODULE_NAME_SIZE];  // .adr  address book

// True when the host's record is at least as large as the one this build knows.
bool HostIsRecentEnough();

// Copies the record, builds the paths and reads the plugin-wide settings.
void InitialiseFromHost(const PluginStartupInfo* info);

// The module path with the text after the last "." of its file name replaced by
// `extension` (a name without one gets it appended).
void PathBesideModule(char* out, size_t capacity, const char* module_name, const char* extension);

}  // namespace corvane
