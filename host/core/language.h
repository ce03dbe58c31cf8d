// The language file: every message text of a plugin by number. The file is UTF-8,
// one "number=text" per line, "#" starting a comment; texts are kept converted to
// the console code page, which is what plugins show.
#pragma once

#include <map>
#include <string>

namespace host {

class Language {
 public:
  // Replaces the texts by those of the file. False, with a reason, when the file cannot
  // be read or holds a malformed line.
  bool Load(const std::string& path, std::string* error);
  // The text of a number; the empty text for a number the file does not have.
  const char* Get(int number) const;
  size_t size() const { return texts_.size(); }

 private:
  std::map<int, std::string> texts_;
};

// The language file beside a plugin library: corvane.so -> corvane_en.lng.
std::string LanguageFileFor(const std::string& library_path);
std::string HelpFileFor(const std::string& library_path);

}  // namespace host
