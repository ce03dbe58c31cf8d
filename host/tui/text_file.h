// Reading and writing the texts the viewer and editor show. Plugins work in the
// console code page; files on this system are mostly UTF-8. A UTF-8 file whose every
// character the console code page has is shown and edited in console bytes and saved
// back as UTF-8; any other file is taken byte for byte as console text.
#pragma once

#include <string>
#include <string_view>

namespace host {

enum class TextCoding { kConsole, kUtf8 };

const char* CodingName(TextCoding coding);

// True when the bytes are valid UTF-8 and hold at least one non-ASCII character.
bool LooksLikeUtf8(std::string_view bytes);

struct LoadedText {
  std::string console;  // the text in console bytes
  TextCoding coding = TextCoding::kConsole;
};

LoadedText DecodeText(std::string_view bytes);
std::string EncodeText(std::string_view console, TextCoding coding);

// Whole files; false with the system's reason.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error);
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace host
