/*
 * Moves the address book between the file and AddressLine records. Reading goes byte by byte:
 * comment lines are kept as text and other lines are split into fields by the layout letters and
 * delimiter. AddressBookText rebuilds entry lines with BuildAddressEntry, using the same layout.
 * ReplaceFileContents puts the text in place through a temporary file renamed over the target.
 */
#include "plugin/compose/address_book_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plugin/shell/plugin_settings.h"
#include "plugin/shell/text.h"

namespace corvane {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// An unknown letter gives null, so that field is dropped on reading and left empty on writing.
char* FieldFor(AddressEntry* entry, char letter) {
  switch (letter) {
    case 'N': case 'n': return entry->Name;
    case 'E': case 'e': return entry->EMail;
    case 'C': case 'c': return entry->Comment;
    default: return nullptr;
  }
}

void TrimEnd(std::string* text) {
  while (!text->empty() && IsBlank(text->back())) text->pop_back();
}

// Loops because write may take fewer bytes than asked. Any error gives false.
bool WriteAll(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    ssize_t written = ::write(fd, content.data() + done, content.size() - done);
    if (written < 0) return false;
    done += static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

AddressFormat CurrentAddressFormat() {
  AddressFormat format{};
  CopyText(format.Fields, AdrBookFld);
  format.Delimiter = AdrBookDelim[0] != '\0' ? AdrBookDelim[0] : kDefaultAdrBookDelim[0];
  return format;
}

bool IsAddressComment(const char* line) {
  while (*line == ' ' || *line == '\t') ++line;
  return *line == ';';
}

void ParseAddressEntry(const char* line, const AddressFormat& format, AddressEntry* entry) {
  *entry = AddressEntry{};
  while (IsBlank(*line)) ++line;
  // Leading and trailing blanks of the line are skipped, but blanks inside fields stay.
  size_t length = std::strlen(line);
  while (length > 0 && IsBlank(line[length - 1])) --length;
  size_t letters = std::strlen(format.Fields);
  size_t start = 0;
  // For example, with "NEC" and "|", the line "Ann|a@b" gives the name "Ann" and then the address
  // "a@b". start then passes length, so the comment stays empty. Text after a third delimiter is
  // never read.
  for (size_t field = 0; field < 3 && start <= length; ++field) {
    const char* end = static_cast<const char*>(std::memchr(line + start, format.Delimiter, length - start));
    size_t stop = end != nullptr ? static_cast<size_t>(end - line) : length;
    // A layout with fewer than three letters leaves the missing fields out.
    char* target = field < letters ? FieldFor(entry, format.Fields[field]) : nullptr;
    if (target != nullptr) CopyTextN(target, kAddressFieldSize, line + start, stop - start);
    start = stop + 1;
  }
}

std::string BuildAddressEntry(const AddressEntry& entry, const AddressFormat& format) {
  // The copy exists because FieldFor takes a non-const entry.
  AddressEntry copy = entry;
  size_t letters = std::strlen(format.Fields);
  std::string line;
  for (size_t field = 0; field < 3; ++field) {
    if (field > 0) line += format.Delimiter;
    const char* text = field < letters ? FieldFor(&copy, format.Fields[field]) : nullptr;
    if (text != nullptr) line += text;
  }
  return line;
}

int ReadAddressBookFile(const char* path, const AddressFormat& format, std::vector<AddressLine>* lines,
                        std::string* content, bool* exists) {
  lines->clear();
  content->clear();
  *exists = false;
  FILE* file = std::fopen(path, "rb");
  // Only a missing file counts as an empty book. Any other open failure gives -1.
  if (file == nullptr) return errno == ENOENT ? 0 : -1;
  *exists = true;
  std::string line;
  bool in_line = false;
  auto finish_line = [&] {
    AddressLine record{};
    TrimEnd(&line);
    if (IsAddressComment(line.c_str())) {
      record.State = kAddressComment;
      record.Text = line;
    } else {
      record.State = kAddressEntry;
      ParseAddressEntry(line.c_str(), format, &record.Fields);
    }
    lines->push_back(std::move(record));
    line.clear();
    in_line = false;
  };
  int c;
  while ((c = std::getc(file)) != EOF) {
    // content holds every byte, including those dropped from overlong lines, so comparing it with
    // the rebuilt text detects any change.
    content->push_back(static_cast<char>(c));
    // Only LF ends a line. A CR before it is removed by TrimEnd as a trailing blank.
    if (c == '\n') {
      finish_line();
      continue;
    }
    in_line = true;
    // The rest of an overlong line is dropped, not made into a line of its own.
    if (line.size() < kAddressLineLength) line.push_back(static_cast<char>(c));
  }
  // A last line without LF still counts. A file ending in LF adds no empty line, and an empty file
  // gives no lines.
  if (in_line) finish_line();
  // getc gives EOF for a read error as well, so the error flag decides.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    lines->clear();
    return -1;
  }
  return 0;
}

std::string AddressBookText(const std::vector<AddressLine>& lines, const AddressFormat& format) {
  std::string text;
  for (const AddressLine& line : lines) {
    // Every written line ends in a bare LF, so a file with CRLF endings never equals the rebuilt
    // text and is rewritten.
    if (line.State == kAddressDeleted) continue;
    text += line.State == kAddressComment ? line.Text : BuildAddressEntry(line.Fields, format);
    text += '\n';
  }
  return text;
}

int ReplaceFileContents(const char* path, const std::string& content) {
  // A linked address book is replaced where it lives, not by a file in the link's place.
  char resolved[PATH_MAX];
  // When the path cannot be resolved, for example because the file does not exist yet, the path is
  // used as given.
  std::string target = ::realpath(path, resolved) != nullptr ? resolved : path;
  // mkstemp needs the six X characters at the end. The temporary file sits beside the target, so
  // the rename stays on one file system.
  std::string temporary = target + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return -1;
  struct stat old_file;
  bool ok = true;
  // The old file's permission bits are carried over. A new book keeps the owner-only mode mkstemp
  // gives.
  if (::stat(target.c_str(), &old_file) == 0) ok = ::fchmod(fd, old_file.st_mode & 07777) == 0;
  // fsync runs before the rename, so the name only ever points at text already on disk.
  ok = ok && WriteAll(fd, content) && ::fsync(fd) == 0;
  // The descriptor is closed even after a failed write, and a failed close fails the whole step.
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  // On any failure the temporary file is removed and the old file is left as it was.
  if (!ok) ::unlink(temporary.c_str());
  return ok ? 0 : -1;
}

}  // namespace corvane
