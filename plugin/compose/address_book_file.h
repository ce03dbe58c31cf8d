// The address-book file: a text file beside the library. A line whose first character
// other than blanks is ";" is a comment and is kept as it is; every other line, a
// blank one included, is an entry of up to three fields separated by one delimiter
// character, their order given by three letters (N name, E address, C comment).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace corvane {

inline constexpr size_t kAddressFieldSize = 80;  // at most 79 characters a field
inline constexpr size_t kAddressLineLength = 998;

struct AddressEntry {
  char Name[kAddressFieldSize];
  char EMail[kAddressFieldSize];
  char Comment[kAddressFieldSize];
};

enum AddressLineState { kAddressDeleted = -1, kAddressComment = 0, kAddressEntry = 1 };

struct AddressLine {
  std::string Text;  // the line as read, trailing white space removed
  AddressEntry Fields;
  int State;  // AddressLineState
};

// How entries are laid out: the field letters and the delimiter.
struct AddressFormat {
  char Fields[4];
  char Delimiter;
};

// The layout the AdrBookFld and AdrBookDelim settings give. An empty delimiter, which
// no line can hold, stands for the default "|".
AddressFormat CurrentAddressFormat();

bool IsAddressComment(const char* line);
// Splits an entry line into its fields; each field is cut to 79 characters.
void ParseAddressEntry(const char* line, const AddressFormat& format, AddressEntry* entry);
// The line of an entry: its three fields in the format's order, always two delimiters.
std::string BuildAddressEntry(const AddressEntry& entry, const AddressFormat& format);

// Reads the file into lines; lines longer than 998 characters are cut there. A missing
// file is an empty address book (*exists false). *content receives the bytes read.
// Gives 0, or -1 when the file exists but could not be read in full: writing lines
// read in part back would lose the rest of the file.
int ReadAddressBookFile(const char* path, const AddressFormat& format, std::vector<AddressLine>* lines,
                        std::string* content, bool* exists);

// The file's text: comments as they are, entries rebuilt from their fields, deleted
// entries left out, each line ended by "\n".
std::string AddressBookText(const std::vector<AddressLine>& lines, const AddressFormat& format);

// Replaces the file's contents as one step: the text goes into a new file beside it,
// which is then renamed over the old one, so a crash or a full disk leaves either the
// old or the new file. Gives 0, or -1 when it could not be written (the old file is
// left as it was).
int ReplaceFileContents(const char* path, const std::string& content);

}  // namespace corvane
