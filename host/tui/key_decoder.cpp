/*
 * Decodes the bytes buffered from the terminal into Key values. Next keeps asking Decode for the
 * key at the start of the buffer, erases the bytes it used, and skips results of kind kNone.
 * Decode sorts on the first byte: control characters, ASCII, UTF-8 lead bytes, or Escape, which
 * DecodeEscape handles as a CSI/SS3 sequence, the ESC [ [ form, a double Escape or an Alt prefix.
 * Every decoder returns 0 when the buffer ends in the middle of a key and flush is false, so the
 * bytes wait for the next Feed. With flush set, it gives up and consumes what is there.
 */
#include "host/tui/key_decoder.h"

#include <cctype>
#include <vector>

#include "host/tui/glyphs.h"

namespace host {

namespace {

// Example: parameter 5 gives bits 4, which is Ctrl, and parameter 6 gives bits 5, which is Shift
// and Ctrl. Values below 2 mean no modifier, and that includes the 1 an empty field becomes.
unsigned ModsOf(int parameter) {
  // xterm: 1 + (Shift 1 | Alt 2 | Ctrl 4).
  if (parameter < 2) return 0;
  int bits = parameter - 1;
  unsigned mods = 0;
  if (bits & 1) mods |= PKF_SHIFT;
  if (bits & 2) mods |= PKF_ALT;
  if (bits & 4) mods |= PKF_CONTROL;
  return mods;
}

// Maps the final byte of a CSI or SS3 sequence without '~' to a key code; 0 means an unknown
// final, and the caller then yields an empty Key.
int LetterKey(char final) {
  switch (final) {
    case 'A': return VK_UP;
    case 'B': return VK_DOWN;
    case 'C': return VK_RIGHT;
    case 'D': return VK_LEFT;
    case 'H': return VK_HOME;
    case 'F': return VK_END;
    case 'P': return VK_F1;
    case 'Q': return VK_F2;
    case 'R': return VK_F3;
    case 'S': return VK_F4;
    default: return 0;
  }
}

// Maps the first parameter of ESC [ n ~ to a key code. Both 1 and 7 give Home, and both 4 and 8
// give End; numbers with no case, such as 16 or 22, give 0.
int TildeKey(int number) {
  switch (number) {
    case 1: case 7: return VK_HOME;
    case 2: return VK_INSERT;
    case 3: return VK_DELETE;
    case 4: case 8: return VK_END;
    case 5: return VK_PRIOR;
    case 6: return VK_NEXT;
    case 11: return VK_F1;
    case 12: return VK_F2;
    case 13: return VK_F3;
    case 14: return VK_F4;
    case 15: return VK_F5;
    case 17: return VK_F6;
    case 18: return VK_F7;
    case 19: return VK_F8;
    case 20: return VK_F9;
    case 21: return VK_F10;
    case 23: return VK_F11;
    case 24: return VK_F12;
    default: return 0;
  }
}

Key ControlKey(unsigned char c) {
  switch (c) {
    case '\r': case '\n': return Key::Press(VK_RETURN);
    case '\t': return Key::Press(VK_TAB);
    case 0x08: case 0x7F: return Key::Press(VK_BACK);
    case 0x1B: return Key::Press(VK_ESCAPE);
    default:
      if (c >= 1 && c <= 26) return Key::Press('A' + c - 1, PKF_CONTROL);
      return Key();
  }
}

// A character typed alone: letters carry their upper-case code, Shift for capitals.
Key CharacterKey(char32_t c) {
  if (c == U' ') return Key::Press(VK_SPACE, 0, c);
  if (c >= U'a' && c <= U'z') return Key::Press(static_cast<int>(c - U'a' + 'A'), 0, c);
  if (c >= U'A' && c <= U'Z') return Key::Press(static_cast<int>(c), PKF_SHIFT, c);
  if (c >= U'0' && c <= U'9') return Key::Press(static_cast<int>(c), 0, c);
  // Other characters have no key code of their own: their codes would read as the
  // virtual keys of the same numbers ('!' as PgUp).
  return Key::Press(0, 0, c);
}

}  // namespace

// Builds the modifiers in the fixed order Ctrl+, Alt+, Shift+. It then takes the first that
// applies of: a named code, a function key, the character text, a printable ASCII code, or '#'
// with the decimal code. Example: Shift with code VK_F1 + 2 gives "Shift+F3".
std::string KeyName(const Key& key) {
  if (key.kind == Key::kResize) return "Resize";
  if (key.kind == Key::kNone) return "None";
  std::string name;
  if (key.mods & PKF_CONTROL) name += "Ctrl+";
  if (key.mods & PKF_ALT) name += "Alt+";
  if (key.mods & PKF_SHIFT) name += "Shift+";
  static const std::vector<std::pair<int, const char*>> names = {
      {VK_RETURN, "Enter"}, {VK_TAB, "Tab"},     {VK_BACK, "BS"},    {VK_ESCAPE, "Esc"}, {VK_SPACE, "Space"},
      {VK_UP, "Up"},        {VK_DOWN, "Down"},   {VK_LEFT, "Left"},  {VK_RIGHT, "Right"}, {VK_HOME, "Home"},
      {VK_END, "End"},      {VK_PRIOR, "PgUp"},  {VK_NEXT, "PgDn"},  {VK_INSERT, "Ins"}, {VK_DELETE, "Del"}};
  for (const auto& [code, text] : names) {
    if (key.code == code) return name + text;
  }
  if (key.code >= VK_F1 && key.code <= VK_F12) return name + "F" + std::to_string(key.code - VK_F1 + 1);
  // Text is checked only after the named codes, so Space, which carries its text, still reads
  // "Space".
  if (key.text != 0) return name + EncodeUtf8(key.text);
  if (key.code > 0x20 && key.code < 0x7F) return name + static_cast<char>(key.code);
  return name + "#" + std::to_string(key.code);
}

// The loop drops runs that decode to kNone, such as stray bytes or unknown sequences, and goes on
// to the next key. When Decode returns 0, the buffer is left whole so that a later Feed can
// complete the key.
std::optional<Key> KeyDecoder::Next(bool flush) {
  while (!buffer_.empty()) {
    Key key;
    size_t used = Decode(0, &key, flush);
    if (used == 0) return std::nullopt;
    buffer_.erase(0, used);
    if (key.kind != Key::kNone) return key;
  }
  return std::nullopt;
}

// pos must lie inside buffer_. Next only calls this on a non-empty buffer, and DecodeEscape calls
// it only after checking that pos + 1 < size.
size_t KeyDecoder::Decode(size_t pos, Key* key, bool flush) const {
  unsigned char c = static_cast<unsigned char>(buffer_[pos]);
  if (c == 0x1B) return DecodeEscape(pos, key, flush);
  if (c < 0x20 || c == 0x7F) {
    *key = ControlKey(c);
    return 1;
  }
  if (c < 0x80) {
    *key = CharacterKey(c);
    return 1;
  }
  // Counts the continuation bytes from the lead byte: 110xxxxx gives 1, 1110xxxx gives 2 and
  // 11110xxx gives 3. A continuation byte or 0xF8 and above gives 0. Example: 0xD0 >> 5 is 6, so
  // 0xD0 starts a two-byte character.
  int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
  if (extra == 0) {
    *key = Key();  // a stray byte
    return 1;
  }
  // The character needs bytes pos..pos+extra. If the last of them has not arrived, this waits; on
  // flush it drops the rest of the buffer as one empty key.
  if (pos + extra >= buffer_.size()) {
    if (!flush) return 0;
    *key = Key();
    return buffer_.size() - pos;
  }
  std::u32string decoded = DecodeUtf8(std::string_view(buffer_).substr(pos, extra + 1));
  *key = decoded.size() == 1 && decoded[0] != U'\uFFFD' ? CharacterKey(decoded[0]) : Key();
  // If the bytes do not decode to exactly one code point, only the lead byte is used, so a key
  // starting in the following bytes is still read. A single U+FFFD gives an empty Key but uses all
  // extra + 1 bytes.
  return decoded.size() == 1 ? extra + 1 : 1;
}

// A lone Escape at the end of the buffer waits, unless flush is set, in which case it becomes the
// Escape key.
size_t KeyDecoder::DecodeEscape(size_t pos, Key* key, bool flush) const {
  size_t size = buffer_.size();
  if (pos + 1 >= size) {
    if (!flush) return 0;
    *key = Key::Press(VK_ESCAPE);
    return 1;
  }
  unsigned char next = static_cast<unsigned char>(buffer_[pos + 1]);
  if (next == '[' || next == 'O') {
    // CSI: parameters (digits, ';'), then a final byte in 0x40..0x7E.
    size_t i = pos + 2;
    if (next == '[' && i < size && buffer_[i] == '[') {
      // Linux console: ESC [ [ A .. E are F1 .. F5.
      if (i + 1 >= size) return flush ? size - pos : 0;
      char f = buffer_[i + 1];
      *key = (f >= 'A' && f <= 'E') ? Key::Press(VK_F1 + (f - 'A')) : Key();
      return i + 2 - pos;
    }
    std::vector<int> params;
    // value -1 marks a field with no digits yet, and an empty field becomes 1, so "ESC [ ; 5 A"
    // gives params {1, 5}. The cap at 100000 keeps a long run of digits from overflowing int.
    int value = -1;
    while (i < size) {
      unsigned char b = static_cast<unsigned char>(buffer_[i]);
      if (b >= '0' && b <= '9') {
        value = (value < 0 ? 0 : value * 10) + (b - '0');
        if (value > 100000) value = 100000;
      } else if (b == ';') {
        params.push_back(value < 0 ? 1 : value);
        value = -1;
      } else if (b >= 0x20 && b <= 0x3F) {
        // Other intermediate or private bytes: part of a sequence we do not know.
      } else {
        break;
      }
      ++i;
    }
    // The bytes ran out before a final byte: wait, or on flush drop everything from the Escape on.
    if (i >= size) {
      if (!flush) return 0;
      *key = Key();
      return size - pos;
    }
    char final = buffer_[i];
    if (static_cast<unsigned char>(final) < 0x40 || static_cast<unsigned char>(final) > 0x7E) {
      // No final byte: the sequence broke off, and the byte that broke it (an Escape,
      // a control, a character) begins the next key.
      *key = Key();
      return i - pos;
    }
    // A trailing field with no digits is not pushed, so "ESC [ A" has no params while "ESC [ 1 ;
    // A" has {1}.
    if (value >= 0) params.push_back(value);
    size_t used = i + 1 - pos;
    if (next == '[' && final == 'M' && params.empty()) {
      // Old mouse report: three bytes follow, which may come in a later read.
      if (used + 3 > size - pos && !flush) return 0;
      // Example: ESC [ M followed by three bytes uses 3 + 3 = 6 bytes. On flush with fewer bytes
      // present, it uses only what is there, and the key stays empty.
      return std::min(used + 3, size - pos);
    }
    if (final == '~') {
      // Example: ESC [ 5 ; 5 ~ gives VK_PRIOR with ModsOf(5), which is Ctrl.
      int code = params.empty() ? 0 : TildeKey(params[0]);
      *key = code ? Key::Press(code, params.size() > 1 ? ModsOf(params[1]) : 0) : Key();
      return used;
    }
    if (final == 'Z') {
      *key = Key::Press(VK_TAB, PKF_SHIFT);
      return used;
    }
    int code = LetterKey(final);
    unsigned mods = 0;
    // The modifier is normally the second parameter, as in ESC [ 1 ; 2 A for Shift+Up. SS3 with a
    // single parameter takes it from the first.
    if (params.size() >= 2) mods = ModsOf(params[1]);
    else if (next == 'O' && params.size() == 1) mods = ModsOf(params[0]);  // ESC O 2 P
    *key = code ? Key::Press(code, mods) : Key();
    return used;
  }
  // Escape before another key: Alt with that key. Two Escapes are one Escape.
  if (next == 0x1B) {
    // A sequence may follow the second Escape in the next read.
    if (pos + 2 >= size && !flush) return 0;
    // Only a second Escape followed by '[' or 'O' is decoded as a sequence, with Alt added and the
    // first Escape counted in the length. Any other pair is used up as one Escape key.
    if (pos + 2 < size && (buffer_[pos + 2] == '[' || buffer_[pos + 2] == 'O')) {
      Key inner;
      size_t used = DecodeEscape(pos + 1, &inner, flush);
      if (used == 0) return 0;
      if (inner.kind == Key::kPress) inner.mods |= PKF_ALT;
      *key = inner;
      return used + 1;
    }
    *key = Key::Press(VK_ESCAPE);
    return 2;
  }
  // Any other byte after Escape is decoded on its own and given Alt, while an empty inner key
  // stays empty. An upper-case text adds Shift, and Enter, Tab and Backspace have their text
  // cleared.
  Key inner;
  size_t used = Decode(pos + 1, &inner, flush);
  if (used == 0) return 0;
  if (inner.kind == Key::kPress) {
    inner.mods |= PKF_ALT;
    if (inner.text >= U'A' && inner.text <= U'Z') inner.mods |= PKF_SHIFT;
    if (inner.code == VK_RETURN || inner.code == VK_TAB || inner.code == VK_BACK) inner.text = 0;
  }
  *key = inner;
  return used + 1;
}

}  // namespace host
