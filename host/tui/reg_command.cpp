/*
 * Runs the registry subcommands on the settings store the platform layer keeps in a file: listing,
 * reading, writing text or numbers, deleting keys or values, and exporting or importing a text
 * form. Export writes a bracketed key path followed by "name"=value lines, walking the subkeys
 * depth first. Import parses such lines and then creates every key before it sets any value. Names
 * and text are held in the console code page and converted to and from UTF-8 at the edges, and
 * Quote and Unquote carry bytes with no text form as \xNN escapes so that a round trip keeps them.
 * Exit codes are 0 for success, 1 for a failed operation and 2 for bad arguments.
 */
#include "host/tui/reg_command.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/tui/glyphs.h"
#include "platform/byte_characters.h"
#include "platform/code_page.h"
#include "platform/registry.h"

namespace host {

namespace {

using platform::RegKey;

const char* kUsage =
    "usage: corvane reg list [KEY] | get KEY NAME | set KEY NAME TEXT | setnum KEY NAME NUMBER |\n"
    "                   delete [-r] KEY [NAME] | export [KEY] | import [FILE]\n";

// In a path with no backslash, slashes are read as separators, so "a/b" becomes "a\b"; once a
// backslash appears, slashes stay part of names. Leading and trailing backslashes are dropped, so
// "\a\b\" gives "a\b", and "\" gives the root "".
std::string NormalizeKey(std::string path) {
  if (path.find('\\') == std::string::npos) {
    for (char& c : path) {
      if (c == '/') c = '\\';
    }
  }
  while (!path.empty() && path.back() == '\\') path.pop_back();
  while (!path.empty() && path.front() == '\\') path.erase(0, 1);
  return path;
}

// Maps a platform result to the text shown after a failed command; any other code is blamed on the
// registry file.
std::string Reason(int result) {
  switch (result) {
    case platform::kRegNotFound: return "not found";
    case platform::kRegAccessDenied: return "refused (the key has subkeys; use delete -r)";
    case platform::kRegInvalid: return "invalid";
    default: return "the registry file " + platform::RegistryFile() + " cannot be used";
  }
}

// Console bytes that read well as themselves in the text form: printable ASCII and the
// Cyrillic letters. Everything else is written as \xNN.
bool Plain(unsigned char b) {
  // The backslash and the quote are left out because Quote escapes them itself.
  if (b >= 0x20 && b < 0x7F) return b != '\\' && b != '"';
  return (b >= 0x80 && b <= 0xAF) || (b >= 0xE0 && b <= 0xF1);
}

// The names RegEnumKey or RegEnumValue gives, by index until it refuses one.
std::vector<std::string> Enumerate(RegKey key, int (*enumerate)(RegKey, uint32_t, char*, uint32_t*)) {
  std::vector<std::string> names;
  // Each name is read into a 1024-byte buffer, and the first index the enumerator refuses ends the
  // list.
  for (uint32_t i = 0;; ++i) {
    char name[1024];
    uint32_t size = sizeof name;
    if (enumerate(key, i, name, &size) != platform::kRegOk) break;
    names.push_back(name);
  }
  return names;
}

std::vector<std::string> Subkeys(RegKey key) { return Enumerate(key, platform::RegEnumKey); }

std::vector<std::string> ValueNames(RegKey key) { return Enumerate(key, platform::RegEnumValue); }

bool ReadValue(RegKey key, const std::string& name, uint32_t* type, std::string* data) {
  uint32_t size = 0;
  // The first query passes no buffer and asks only for the size; the second reads the data into a
  // string of that size.
  if (platform::RegQueryValue(key, name.c_str(), type, nullptr, &size) != platform::kRegOk) return false;
  data->assign(size, '\0');
  return platform::RegQueryValue(key, name.c_str(), type, data->data(), &size) == platform::kRegOk;
}

// The bytes of the whole UTF-8 character at text[at], or 0 when none starts there.
size_t Utf8CharacterAt(const std::string& text, size_t at) {
  size_t length = 0;
  // Reading starts at `at`, and ReadUtf8 reports the character's byte count through length.
  return platform::ReadUtf8(std::string_view(text).substr(at), &length) != platform::kNoCharacter ? length : 0;
}

std::string Quote(const std::string& console) {
  // On the UTF-8 page the stored bytes are UTF-8: whole characters are written as
  // they are and any other byte as \xNN, so that import gives back the same bytes.
  const bool utf8 = platform::ConsoleCodePage() == platform::kUtf8CodePage;
  std::string out = "\"";
  for (size_t i = 0; i < console.size(); ++i) {
    const char c = console[i];
    unsigned char b = static_cast<unsigned char>(c);
    // On the UTF-8 page, a byte of 0x80 or more is copied together with its whole character when
    // one starts there. A lone high byte falls through to the \xNN branch, because the Plain
    // branch excludes high bytes on that page.
    const size_t character = utf8 && b >= 0x80 ? Utf8CharacterAt(console, i) : 0;
    if (character > 0) {
      out.append(console, i, character);
      i += character - 1;
    } else if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (Plain(b) && !(utf8 && b >= 0x80)) out += b < 0x80 ? std::string(1, c) : EncodeUtf8(ConsoleGlyph(b));
    else {
      char hex[8];
      // The byte 0x01 becomes \x01, with two upper-case hex digits.
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  return out + "\"";
}

// A quoted text starting at text[*pos]; the console bytes it stands for.
bool Unquote(const std::string& text, size_t* pos, std::string* console) {
  if (*pos >= text.size() || text[*pos] != '"') return false;
  std::string utf8;
  std::string bytes;
  // Plain text is gathered as UTF-8 and converted in one piece before each \xNN byte and at the
  // closing quote. Escaped bytes are therefore added without conversion and stay in their place.
  auto flush = [&] {
    bytes += platform::Utf8ToConsole(utf8);
    utf8.clear();
  };
  for (size_t i = *pos + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      flush();
      *console = bytes;
      *pos = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < text.size()) {
      char e = text[++i];
      // \x needs exactly two hex digits. With fewer, it falls to the check below and fails,
      // because x is neither a backslash nor a quote.
      if (e == 'x' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        flush();
        bytes += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        continue;
      }
      // Only \\, \" and \xNN are escapes; any other pair makes the text invalid.
      if (e != '\\' && e != '"') return false;
      utf8 += e;
      continue;
    }
    utf8 += c;
  }
  // Without a closing quote the text is invalid, and *pos and *console stay unchanged.
  return false;
}

void PrintTree(RegKey key, const std::string& path, std::ostream& out) {
  // Import reads "/" as the separator in a path without a backslash: a key right below
  // the root with "/" in its name gets a trailing backslash, which keeps the name whole.
  const bool slash_in_name = path.find('\\') == std::string::npos && path.find('/') != std::string::npos;
  out << "[" << platform::ConsoleToUtf8(path) << (slash_in_name ? "\\" : "") << "]\n";
  for (const std::string& name : ValueNames(key)) {
    uint32_t type = 0;
    std::string data;
    if (ReadValue(key, name, &type, &data)) out << Quote(name) << "=" << FormatRegValue(type, data) << "\n";
  }
  out << "\n";
  // Subkeys come after the key's own values, each opened by its full path and closed after its
  // subtree. A subkey that cannot be opened is skipped without a message.
  for (const std::string& sub : Subkeys(key)) {
    // The root's path is empty, so its children get no leading backslash.
    std::string sub_path = path.empty() ? sub : path + "\\" + sub;
    RegKey child = 0;
    if (platform::RegOpenKey(sub_path.c_str(), &child) == platform::kRegOk) {
      PrintTree(child, sub_path, out);
      platform::RegCloseKey(child);
    }
  }
}

// Children are deleted before their parent, because deleting a key that still has subkeys is
// refused. The first failure stops the walk and is returned.
int DeleteTree(const std::string& path) {
  RegKey key = 0;
  int opened = platform::RegOpenKey(path.c_str(), &key);
  if (opened != platform::kRegOk) return opened;
  for (const std::string& sub : Subkeys(key)) {
    int result = DeleteTree(path + "\\" + sub);
    if (result != platform::kRegOk) return result;
  }
  return platform::RegDeleteKey(path.c_str());
}

int Import(std::istream& in, std::ostream& err) {
  struct Entry {
    std::string key, name;
    uint32_t type;
    std::string data;
  };
  std::vector<Entry> entries;
  std::vector<std::string> keys;
  std::string line, current;
  bool have_key = false;
  for (int number = 1; std::getline(in, line); ++number) {
    // CR LF line ends are accepted. Blank lines, and lines whose first non-blank character is # or
    // ;, are skipped.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#' || line[start] == ';') continue;
    std::string trimmed = line.substr(start);
    if (trimmed[0] == '[') {
      // The last ] closes the key, so a key name may itself hold ].
      size_t end = trimmed.rfind(']');
      if (end == std::string::npos) {
        err << "corvane reg import: line " << number << ": a key needs a closing ]\n";
        return 1;
      }
      current = NormalizeKey(platform::Utf8ToConsole(trimmed.substr(1, end - 1)));
      have_key = true;
      // A key is recorded even when no values follow it, so an empty section still creates its
      // key.
      keys.push_back(current);
      continue;
    }
    size_t pos = 0;
    std::string name;
    // A value line needs a key above it and a quoted name followed directly by =, with no space
    // before the =.
    if (!have_key || !Unquote(trimmed, &pos, &name) || pos >= trimmed.size() || trimmed[pos] != '=') {
      err << "corvane reg import: line " << number << ": expected [KEY] or \"name\"=value\n";
      return 1;
    }
    Entry entry{current, name, 0, {}};
    if (!ParseRegValue(trimmed.substr(pos + 1), &entry.type, &entry.data)) {
      err << "corvane reg import: line " << number << ": the value is not \"text\", dword:N or hex:..\n";
      return 1;
    }
    entries.push_back(entry);
  }
  // Nothing is written until the whole input has parsed, so a syntax error leaves the store
  // unchanged; a later write failure can still leave earlier keys and values written.
  for (const std::string& key_path : keys) {
    RegKey key = 0;
    int result = platform::RegCreateKey(key_path.c_str(), &key, nullptr);
    if (result != platform::kRegOk) {
      err << "corvane reg import: cannot create " << key_path << ": " << Reason(result) << "\n";
      return 1;
    }
  }
  for (const Entry& e : entries) {
    RegKey key = 0;
    // Each value reopens its key by path through RegCreateKey; the loop above has already created
    // every key.
    int result = platform::RegCreateKey(e.key.c_str(), &key, nullptr);
    if (result == platform::kRegOk) {
      result = platform::RegSetValue(key, e.name.c_str(), e.type, e.data.data(), static_cast<uint32_t>(e.data.size()));
    }
    if (result != platform::kRegOk) {
      err << "corvane reg import: cannot set " << e.key << " " << e.name << ": " << Reason(result) << "\n";
      return 1;
    }
  }
  return 0;
}

// True for text that reads as a whole number: digits, an optional minus first.
bool LooksLikeNumber(const std::string& text) {
  // A lone "-" is no number: the size check needs at least one digit after the sign.
  size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  return text.size() > start && text.find_first_not_of("0123456789", start) == std::string::npos;
}

// `set` stores text. The host cannot know which values a plugin reads as numbers, so
// it warns where text most likely stands for one: a number value is overwritten with
// text, or the text is a number. Gives the warning, or "" when there is none.
std::string TextForNumberWarning(const std::string& path, const std::string& name, const std::string& text) {
  bool was_number = false;
  RegKey key = 0;
  if (platform::RegOpenKey(path.c_str(), &key) == platform::kRegOk) {
    uint32_t type = 0;
    std::string data;
    // A missing key or value leaves was_number false, so only the digit check can lead to a
    // warning.
    was_number = ReadValue(key, name, &type, &data) && type == platform::kRegDword;
    platform::RegCloseKey(key);
  }
  const bool digits = LooksLikeNumber(text);
  if (!was_number && !digits) return "";
  const std::string where = platform::ConsoleToUtf8(path) + " " + platform::ConsoleToUtf8(name);
  const std::string setnum = "corvane reg setnum \"" + platform::ConsoleToUtf8(path) + "\" " +
                             platform::ConsoleToUtf8(name) + " " + (digits ? text : "NUMBER");
  // Text that is no number over a dword gets the first message, with NUMBER in the suggested
  // command. Text "42" on a new value gets the second message and suggests setnum with 42.
  if (was_number && !digits) {
    return "corvane reg: warning: " + where + " held a number and now holds text that is no number; " +
           "where a number is read it takes its default. To store a number: " + setnum + "\n";
  }
  return "corvane reg: warning: " + where + (was_number ? " held a number and" : "") +
         " is stored as text. If it is a number setting, store it as a number: " + setnum + "\n";
}

}  // namespace

std::string FormatRegValue(uint32_t type, const std::string& data) {
  // A dword must be exactly four bytes, or it falls through to the hex form. The bytes are read in
  // the machine's order as a signed value, so all bits set print as dword:-1.
  if (type == platform::kRegDword && data.size() == 4) {
    int32_t value = 0;
    std::memcpy(&value, data.data(), 4);
    return "dword:" + std::to_string(value);
  }
  if (type == platform::kRegSz) {
    std::string text = data;
    // One trailing NUL terminator is dropped; text that still holds a NUL is written as hex.
    if (!text.empty() && text.back() == '\0') text.pop_back();
    if (text.find('\0') == std::string::npos) return Quote(text);
  }
  // Binary data is written as hex:, and any other type as hex(N): with its number, so type 7 with
  // bytes 1 and 255 gives "hex(7):01,ff".
  std::string out = type == platform::kRegBinary ? "hex:" : "hex(" + std::to_string(type) + "):";
  for (size_t i = 0; i < data.size(); ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(data[i]));
    out += (i ? "," : "") + std::string(hex);
  }
  return out;
}

bool ParseRegValue(const std::string& text_in, uint32_t* type, std::string* data) {
  std::string text = text_in;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.erase(0, 1);
  if (!text.empty() && text[0] == '"') {
    size_t pos = 0;
    std::string console;
    // The quoted text must end the value, and the stored text gets a NUL terminator, which
    // FormatRegValue drops again.
    if (!Unquote(text, &pos, &console) || pos != text.size()) return false;
    *type = platform::kRegSz;
    *data = console + '\0';
    return true;
  }
  if (text.rfind("dword:", 0) == 0) {
    std::string number = text.substr(6);
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(number.c_str(), &end, 10);
    // The range admits both signed and unsigned 32-bit numbers, and the cast keeps the bit
    // pattern, so dword:4294967295 and dword:-1 store the same bytes.
    if (number.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > UINT32_MAX) return false;
    uint32_t bits = static_cast<uint32_t>(value);
    *type = platform::kRegDword;
    data->assign(reinterpret_cast<const char*>(&bits), 4);
    return true;
  }
  uint32_t kind = platform::kRegBinary;
  std::string hex;
  if (text.rfind("hex:", 0) == 0) {
    hex = text.substr(4);
  } else if (text.rfind("hex(", 0) == 0) {
    size_t close = text.find("):");
    if (close == std::string::npos) return false;
    // The type number between the parentheses is read without checks, so text that is no number
    // gives type 0.
    kind = static_cast<uint32_t>(std::strtoul(text.substr(4, close - 4).c_str(), nullptr, 10));
    hex = text.substr(close + 2);
  } else {
    return false;
  }
  std::string bytes;
  std::stringstream parts(hex);
  std::string part;
  // Each byte must be exactly two hex digits between commas; "hex:" with nothing after it gives
  // empty data.
  while (std::getline(parts, part, ',')) {
    if (part.size() != 2 || !std::isxdigit(static_cast<unsigned char>(part[0])) ||
        !std::isxdigit(static_cast<unsigned char>(part[1]))) {
      return false;
    }
    bytes += static_cast<char>(std::stoi(part, nullptr, 16));
  }
  *type = kind;
  *data = bytes;
  return true;
}

int RunRegCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  // A key argument is converted to the console page and normalized; a missing one becomes the root
  // "".
  auto key_arg = [&](size_t i) { return i < args.size() ? NormalizeKey(platform::Utf8ToConsole(args[i])) : std::string(); };
  auto to_utf8 = [](const std::string& console) { return platform::ConsoleToUtf8(console); };
  if (command == "list" || command == "export") {
    // list and export take at most one key and start at the root when none is given.
    if (args.size() > 2) {
      err << kUsage;
      return 2;
    }
    std::string path = key_arg(1);
    RegKey key = 0;
    int result = platform::RegOpenKey(path.c_str(), &key);
    if (result != platform::kRegOk) {
      err << "corvane reg: " << (path.empty() ? "the root" : to_utf8(path)) << ": " << Reason(result) << "\n";
      return 1;
    }
    if (command == "export") {
      out << "# Corvane settings from " << platform::RegistryFile() << "\n\n";
      PrintTree(key, path, out);
      return 0;
    }
    // Subkeys are listed first, each with a trailing backslash, and then the values in export
    // form.
    for (const std::string& sub : Subkeys(key)) out << to_utf8(sub) << "\\\n";
    for (const std::string& name : ValueNames(key)) {
      uint32_t type = 0;
      std::string data;
      if (ReadValue(key, name, &type, &data)) out << Quote(name) << "=" << FormatRegValue(type, data) << "\n";
    }
    return 0;
  }
  if (command == "get" || command == "set" || command == "setnum") {
    // get takes KEY NAME; set and setnum also take the value.
    size_t wanted = command == "get" ? 3 : 4;
    if (args.size() != wanted) {
      err << kUsage;
      return 2;
    }
    std::string path = key_arg(1);
    std::string name = platform::Utf8ToConsole(args[2]);
    RegKey key = 0;
    if (command == "get") {
      int result = platform::RegOpenKey(path.c_str(), &key);
      uint32_t type = 0;
      std::string data;
      if (result == platform::kRegOk && !ReadValue(key, name, &type, &data)) result = platform::kRegNotFound;
      if (result != platform::kRegOk) {
        err << "corvane reg: " << to_utf8(path) << " " << args[2] << ": " << Reason(result) << "\n";
        return 1;
      }
      if (type == platform::kRegSz) {
        // Text is printed up to its first NUL, in UTF-8 and without quotes, unlike the export
        // form.
        std::string text(data.c_str(), strnlen(data.c_str(), data.size()));
        out << to_utf8(text) << "\n";
      } else {
        out << FormatRegValue(type, data) << "\n";
      }
      return 0;
    }
    uint32_t type = platform::kRegSz;
    std::string data;
    std::string warning;
    if (command == "set") {
      // The warning is worked out before the write because it reads the value's old type, and it
      // is printed only after the write succeeds.
      data = platform::Utf8ToConsole(args[3]) + '\0';
      warning = TextForNumberWarning(path, name, args[3]);
    } else if (!ParseRegValue("dword:" + args[3], &type, &data)) {
      err << "corvane reg: " << args[3] << " is not a whole number\n";
      return 2;
    }
    int result = platform::RegCreateKey(path.c_str(), &key, nullptr);
    if (result == platform::kRegOk) {
      result = platform::RegSetValue(key, name.c_str(), type, data.data(), static_cast<uint32_t>(data.size()));
    }
    if (result != platform::kRegOk) {
      err << "corvane reg: " << to_utf8(path) << " " << args[2] << ": " << Reason(result) << "\n";
      return 1;
    }
    err << warning;
    return 0;
  }
  if (command == "delete") {
    bool recursive = args.size() > 1 && args[1] == "-r";
    size_t first = recursive ? 2 : 1;
    // Without -r the arguments are KEY or KEY NAME; with -r only KEY is allowed, so a value cannot
    // be deleted recursively.
    if (args.size() < first + 1 || args.size() > first + (recursive ? 1 : 2)) {
      err << kUsage;
      return 2;
    }
    std::string path = key_arg(first);
    // "\" and "/" also normalize to the empty path, so they are refused as the root.
    if (path.empty()) {
      err << "corvane reg: the root cannot be deleted\n";
      return 1;
    }
    int result;
    if (args.size() == first + 2) {
      RegKey key = 0;
      result = platform::RegOpenKey(path.c_str(), &key);
      if (result == platform::kRegOk) result = platform::RegDeleteValue(key, platform::Utf8ToConsole(args[first + 1]).c_str());
    } else {
      result = recursive ? DeleteTree(path) : platform::RegDeleteKey(path.c_str());
    }
    if (result != platform::kRegOk) {
      err << "corvane reg: " << to_utf8(path) << (args.size() == first + 2 ? " " + args[first + 1] : "") << ": "
          << Reason(result) << "\n";
      return 1;
    }
    return 0;
  }
  if (command == "import") {
    if (args.size() > 2) {
      err << kUsage;
      return 2;
    }
    // With no file, or with "-", import reads the given input stream.
    if (args.size() == 1 || args[1] == "-") return Import(in, err);
    // The file is read in binary, and Import strips the CR at the end of each line.
    std::ifstream file(args[1], std::ios::binary);
    if (!file) {
      err << "corvane reg import: cannot read " << args[1] << ": " << std::strerror(errno) << "\n";
      return 1;
    }
    return Import(file, err);
  }
  err << kUsage;
  return 2;
}

}  // namespace host
