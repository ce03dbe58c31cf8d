// A message opened as a folder of its parts (Enter or Ctrl+PgDn on it): the panel
// lists the parts, F5 copies them out, F3 views them, and ".." goes back to the
// listing. POP3 fetches the message once and keeps it while the folder is open; IMAP4
// fetches only its BODYSTRUCTURE here, and each part when it is asked for.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/plugin_api.h"
#include "plugin/mime/mime_part.h"
#include "plugin/mime/parsed_message.h"
#include "plugin/mime/part_folder.h"

namespace corvane {

class Corvane;

struct MessageFolder {
  std::string name;        // the message's name in the listing (console bytes)
  int number = 0;          // its number on the server
  long uid = 0;            // IMAP4: its unique identifier, 0 when unknown
  FILETIME time = {};      // the message's time, given to every part
  std::unique_ptr<ParsedMessage> whole;  // POP3: the whole message
  MimePart structure;                    // IMAP4: from BODYSTRUCTURE
  // Names of the attached messages entered, outermost first.
  std::vector<std::string> inner;
  std::string directory;   // what the host is told the current folder is
  std::map<std::string, long long> sizes;  // POP3: decoded sizes by section

  // The body of the message, or of the attached message, the panel shows.
  const MimePart& Body() const;
  std::vector<PartEntry> Entries() const { return PartFolder(Body()); }
  // The entry of the shown folder whose name, in console bytes, is `console_name`.
  const PartEntry* Find(const char* console_name, std::vector<PartEntry>* entries) const;
};

// The name of a part as the host shows it: console bytes, cut to fit an item.
std::string ConsoleName(const std::string& utf8_name);

// Opens the message under the cursor as a folder: TRUE when it was opened (the host
// re-reads the panel), FALSE when the cursor is not on a message or it could not be
// had (the reason shown).
int OpenMessageFolder(Corvane* panel);

// Ctrl+PgDn inside a message: enters the attached message under the cursor; FALSE when
// the cursor is on none.
int EnterAttachedMessage(Corvane* panel);

// GetFindData inside a message.
int ListMessageParts(Corvane* panel, PluginPanelItem** items, int* count);

// SetDirectory inside a message: an attached message is entered; ".." leaves it, or
// the message itself, back to the listing.
int SetPartsDirectory(Corvane* panel, const char* directory);

}  // namespace corvane
