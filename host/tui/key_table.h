// Keys as tables: each binding names a key (a code with its control state, or a
// character typed without Ctrl and Alt) and what it does; the first binding that
// matches a key press wins.
#pragma once

#include <span>

#include "host/tui/key.h"

namespace host {

template <class Action>
struct KeyBinding {
  int code = 0;
  unsigned mods = 0;
  char32_t text = 0;  // when set, the binding is the character typed with no modifier
  Action action{};

  bool Matches(const Key& key) const {
    if (text != 0) return key.kind == Key::kPress && key.text == text && key.mods == 0;
    return key.Is(code, mods);
  }
};

// The binding of the key, or nullptr.
template <class Action>
const KeyBinding<Action>* FindBinding(std::span<const KeyBinding<Action>> table, const Key& key) {
  for (const KeyBinding<Action>& binding : table) {
    if (binding.Matches(key)) return &binding;
  }
  return nullptr;
}

// How far a cursor key moves, in lines and in pages, and whether it selects on its way.
struct CursorMove {
  int lines = 0;
  int pages = 0;
  bool select = false;
};

// The cursor keys of every panel, written once: arrows, pages, Home and End, and
// Shift+arrows that select.
inline constexpr KeyBinding<CursorMove> kCursorKeys[] = {
    {VK_UP, 0, 0, {-1, 0, false}},
    {VK_DOWN, 0, 0, {1, 0, false}},
    {VK_PRIOR, 0, 0, {0, -1, false}},
    {VK_LEFT, 0, 0, {0, -1, false}},
    {VK_NEXT, 0, 0, {0, 1, false}},
    {VK_RIGHT, 0, 0, {0, 1, false}},
    {VK_HOME, 0, 0, {-(1 << 30), 0, false}},
    {VK_END, 0, 0, {1 << 30, 0, false}},
    {VK_UP, PKF_SHIFT, 0, {-1, 0, true}},
    {VK_DOWN, PKF_SHIFT, 0, {1, 0, true}},
};

}  // namespace host
