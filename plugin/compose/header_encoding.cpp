/*
 * Encodes header values that are not plain ASCII. Text becomes RFC 2047 B encoded words in the set
 * HeaderCharsetFor picks. Only the display name of an address entry is encoded. A file name gets
 * both a quoted encoded-word form and an RFC 2231 extended form. EncodeWords is the shared path:
 * it splits the text into whole characters, converts each into the set and packs the bytes into
 * words whose Base64 fits the 75-character limit. The encoding functions return ASCII input
 * unchanged.
 */
#include "plugin/compose/header_encoding.h"

#include <cstring>
#include <vector>

#include "platform/code_page.h"
#include "platform/text_conversion.h"
#include "plugin/shell/base64.h"
#include "plugin/shell/text.h"

namespace corvane {
namespace {

constexpr size_t kEncodedWordMax = 75;

bool IsAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The text split into whole characters: UTF-8 sequences, or single bytes of the
// 8-bit page.
std::vector<std::string_view> Characters(std::string_view text, bool utf8) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at < text.size()) {
    // A zero length is taken as one byte, so the loop always advances.
    size_t length = utf8 ? platform::Utf8Offset(text.substr(at), 1) : 1;
    if (length == 0) length = 1;
    out.push_back(text.substr(at, length));
    at += length;
  }
  return out;
}

std::string Base64Of(std::string_view bytes) {
  // The result is cut at its first NUL, since the encoder's terminator may stand before the
  // buffer's end.
  std::string out(Base64EncodedSize(bytes.size()), '\0');
  EncodeBase64(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data(), out.size());
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::string DeclaredCharset(const char* target) {
  // A null target gives "" except on the UTF-8 page.
  if ((target == nullptr || *target == '\0') && platform::ConsoleIsUtf8()) return "utf-8";
  return target == nullptr ? "" : target;
}

std::string HeaderCharsetFor(std::string_view console, const char* target) {
  // Non-ASCII text has no form in US-ASCII, so it goes in UTF-8, as it does when there is no
  // target.
  if (target == nullptr || *target == '\0' || CompareNoCase(target, "us-ascii") == 0) return "utf-8";
  if (CompareNoCase(target, "utf-8") == 0) return "utf-8";
  std::string converted;
  bool lossless = true;
  // The target is kept only when the whole text converts and the conversion reports no loss;
  // anything else falls back to UTF-8.
  if (!platform::ConvertFromConsole(console, target, &converted, &lossless) || !lossless) return "utf-8";
  return target;
}

namespace {

// B encoded words of `charset` for text in UTF-8 or in the console page.
std::string EncodeWords(std::string_view text, bool utf8, const std::string& charset) {
  const std::string prefix = "=?" + charset + "?B?";
  // The raw bytes one word may hold: its Base64 must fit with the prefix and "?=".
  const size_t room = kEncodedWordMax > prefix.size() + 2 ? (kEncodedWordMax - prefix.size() - 2) / 4 * 3 : 3;
  std::string out;
  std::string word;
  auto finish_word = [&] {
    if (word.empty()) return;
    // Every word after the first goes on a continuation line.
    if (!out.empty()) out += "\r\n ";
    out += prefix + Base64Of(word) + "?=";
    word.clear();
  };
  // Characters are converted one by one, so that no word ends inside one.
  for (std::string_view character : Characters(text, utf8)) {
    std::string bytes;
    if (utf8) platform::ConvertBetween(character, "UTF-8", charset.c_str(), &bytes);
    else platform::ConvertFromConsole(character, charset.c_str(), &bytes);
    // A word is closed before a character would overflow it. A character longer than the room
    // still goes alone into an empty word.
    if (!word.empty() && word.size() + bytes.size() > room) finish_word();
    word += bytes;
  }
  finish_word();
  return out;
}

}  // namespace

std::string EncodeHeaderText(std::string_view console, const char* target) {
  if (IsAscii(console)) return std::string(console);
  // The console page decides both how the text is split into characters and which set it is
  // converted from.
  return EncodeWords(console, platform::ConsoleIsUtf8(), HeaderCharsetFor(console, target));
}

std::string AddressOfEntry(std::string_view entry) {
  // The last "<" is taken, so a "<" inside the display name does not count.
  const size_t open = entry.rfind('<');
  if (open != std::string_view::npos) {
    const size_t close = entry.find('>', open);
    // With no ">" the address is everything after the "<".
    return std::string(entry.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  }
  std::string out;
  // A bare address is kept with its spaces and tabs removed.
  for (char c : entry) {
    if (c != ' ' && c != '\t') out.push_back(c);
  }
  return out;
}

bool MailboxPartIsAscii(std::string_view address) {
  const size_t at = address.rfind('@');
  // With no "@" the whole address is checked.
  return IsAscii(address.substr(0, at));
}

std::string EncodeAddressEntry(std::string_view entry, const char* target) {
  const size_t open = entry.rfind('<');
  // An entry with no "<" is returned as it stands, even when it is not ASCII.
  if (open == std::string_view::npos || IsAscii(entry.substr(0, open))) return std::string(entry);
  std::string name = Trimmed(entry.substr(0, open));
  // Surrounding double quotes are dropped, since an encoded word may not stand inside a quoted
  // string.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  return EncodeHeaderText(name, target) + " " + std::string(entry.substr(open));
}

std::string FileNameParameters(const char* parameter, std::string_view utf8_name) {
  std::string quotable;
  for (char c : utf8_name) {
    // Nothing that would end the quoted string or the line.
    if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    quotable.push_back(c);
  }
  // A name that is still ASCII after the replacements needs only the plain quoted form.
  if (IsAscii(quotable)) return std::string(parameter) + "=\"" + quotable + "\"";
  // Both forms are UTF-8 whatever the console page: the name is the file system's.
  quotable = platform::ValidUtf8(quotable);
  std::string words = EncodeWords(quotable, true, "utf-8");
  // The folds become single spaces, so all the words stay inside one quoted parameter value.
  for (size_t fold; (fold = words.find("\r\n ")) != std::string::npos;) words.replace(fold, 3, " ");
  std::string extended = std::string(parameter) + "*=utf-8''";
  static const char kHex[] = "0123456789ABCDEF";
  for (char c : quotable) {
    const unsigned char b = static_cast<unsigned char>(c);
    // Letters, digits and these marks stay as they are; every other byte becomes %XX, e.g. UTF-8
    // "é" (0xC3 0xA9) becomes %C3%A9.
    const bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                       std::strchr("!#$&+-.^_`|~", b) != nullptr;
    if (plain) {
      extended.push_back(c);
    } else {
      extended.push_back('%');
      extended.push_back(kHex[b >> 4]);
      extended.push_back(kHex[b & 15]);
    }
  }
  // The two forms are joined by ";" and a fold onto a continuation line.
  return std::string(parameter) + "=\"" + words + "\";\r\n " + extended;
}

}  // namespace corvane
