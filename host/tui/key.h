// A key the user pressed, in the plugin interface's terms: a virtual key code and the
// control state (PKF_CONTROL, PKF_ALT, PKF_SHIFT), plus the character typed, if any.
#pragma once

#include <string>

#include "api/plugin_api.h"

namespace host {

struct Key {
  enum Kind { kNone, kPress, kResize };
  Kind kind = kNone;
  int code = 0;        // VK_* for named keys; the upper-case ASCII code for letters
  unsigned mods = 0;   // PKF_CONTROL | PKF_ALT | PKF_SHIFT
  char32_t text = 0;   // the character typed, 0 for keys that type nothing

  static Key Press(int code, unsigned mods = 0, char32_t text = 0) { return {kPress, code, mods, text}; }
  static Key Resize() { return {kResize, 0, 0, 0}; }
  bool Is(int c, unsigned m = 0) const { return kind == kPress && code == c && mods == m; }
  bool IsText() const { return kind == kPress && text != 0 && (mods & (PKF_CONTROL | PKF_ALT)) == 0; }
  bool operator==(const Key& o) const { return kind == o.kind && code == o.code && mods == o.mods && text == o.text; }
};

// "Ctrl+R", "Shift+F4", "a": for diagnostics and tests.
std::string KeyName(const Key& key);

}  // namespace host
