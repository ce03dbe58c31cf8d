/*
 * Converts file bytes between UTF-8 and the console code page for the viewer and editor.
 * DecodeText records the coding the text was read in, and EncodeText takes that coding to write
 * the text back; ReadWholeFile and WriteWholeFile move whole files in binary mode.
 */
#include "host/tui/text_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/tui/glyphs.h"
#include "platform/code_page.h"

namespace host {

const char* CodingName(TextCoding coding) {
  if (coding == TextCoding::kUtf8) return "UTF-8";
  return platform::ConsoleIsUtf8() ? "8-bit" : "CP866";
}

bool LooksLikeUtf8(std::string_view bytes) {
  bool non_ascii = false;
  for (size_t i = 0; i < bytes.size();) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Lead bytes 110xxxxx take one continuation byte, 1110xxxx two, 11110xxx three; anything else
    // fails.
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // 0xC0 and 0xC1 are refused, as is a sequence running past the end.
    if (extra < 0 || c == 0xC0 || c == 0xC1 || i + extra >= bytes.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    }
    non_ascii = true;
    i += extra + 1;
  }
  // Pure ASCII gives false, so such files stay kConsole.
  return non_ascii;
}

LoadedText DecodeText(std::string_view bytes) {
  LoadedText loaded;
  if (platform::ConsoleIsUtf8()) {
    // The console speaks UTF-8: the bytes are taken as they are, and saved so.
    loaded.console = std::string(bytes);
    // The bytes stay unchanged; the coding only names the text and guides saving.
    loaded.coding = LooksLikeUtf8(bytes) ? TextCoding::kUtf8 : TextCoding::kConsole;
    return loaded;
  }
  if (LooksLikeUtf8(bytes)) {
    std::u32string glyphs = DecodeUtf8(bytes);
    std::string console;
    console.reserve(glyphs.size());
    bool whole = true;
    for (char32_t g : glyphs) {
      if (g < 0x80) {
        console += static_cast<char>(g);
        continue;
      }
      unsigned char b = ConsoleByte(g);
      // A zero from ConsoleByte is taken as the character having no console byte; the file then
      // stays raw bytes.
      if (b == 0) {
        whole = false;
        break;
      }
      console += static_cast<char>(b);
    }
    if (whole) {
      loaded.console = std::move(console);
      loaded.coding = TextCoding::kUtf8;
      return loaded;
    }
  }
  loaded.console = std::string(bytes);
  return loaded;
}

std::string EncodeText(std::string_view console, TextCoding coding) {
  // With kConsole, or a UTF-8 console, the bytes are written as held.
  if (coding == TextCoding::kConsole || platform::ConsoleIsUtf8()) return std::string(console);
  std::string out;
  out.reserve(console.size());
  for (char c : console) {
    if (static_cast<unsigned char>(c) < 0x80) out += c;
    else out += EncodeUtf8(ConsoleGlyph(static_cast<unsigned char>(c)));
  }
  return out;
}

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::strerror(errno);
    return false;
  }
  std::ostringstream content;
  content << in.rdbuf();
  *bytes = content.str();
  return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    *error = std::strerror(errno);
    return false;
  }
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  // Flushing and checking here reports a failed write rather than losing it at close.
  if (!out) {
    *error = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace host
