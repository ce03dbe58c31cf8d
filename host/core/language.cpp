/*
 * Reads a language file into a map from message number to text, converting each text from UTF-8 to
 * the console code page, and derives the language and help file names that sit beside a library.
 */
#include "host/core/language.h"

#include <fstream>

#include "platform/code_page.h"

namespace host {

bool Language::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "Cannot read the language file " + path;
    return false;
  }
  // Built apart so that a malformed file leaves the previous texts in place.
  std::map<int, std::string> texts;
  std::string line;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    size_t equals = line.find('=');
    // One to six digits before '=', so stoi cannot overflow: "12=Open" gives 12, while "=x" and
    // "a1=x" fail. A repeated number keeps the later text.
    bool digits = equals != std::string::npos && equals > 0 && equals <= 6;
    for (size_t i = 0; digits && i < equals; ++i) digits = line[i] >= '0' && line[i] <= '9';
    if (!digits) {
      *error = path + ":" + std::to_string(line_number) + ": expected number=text";
      return false;
    }
    int number = std::stoi(line.substr(0, equals));
    texts[number] = platform::Utf8ToConsole(std::string_view(line).substr(equals + 1));
  }
  texts_ = std::move(texts);
  return true;
}

const char* Language::Get(int number) const {
  auto it = texts_.find(number);
  return it == texts_.end() ? "" : it->second.c_str();
}

static std::string Beside(const std::string& library_path, const char* suffix) {
  size_t slash = library_path.rfind('/');
  size_t dot = library_path.rfind('.');
  // The extension is dropped only when the last dot follows the last slash: "/p/x.so" gives
  // "/p/x_en.lng", but "/p.d/x" gives "/p.d/x_en.lng".
  std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                         ? library_path
                         : library_path.substr(0, dot);
  return stem + suffix;
}

std::string LanguageFileFor(const std::string& library_path) {
  return Beside(library_path, "_en.lng");
}

std::string HelpFileFor(const std::string& library_path) {
  return Beside(library_path, "_en.hlp");
}

}  // namespace host
