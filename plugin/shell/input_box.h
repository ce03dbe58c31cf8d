// The one-line input dialog.
#pragma once

#include <cstddef>

namespace corvane {

inline constexpr size_t kInputBoxResultSize = 512;

// Shows title, prompt and an edit holding `initial`. OK copies the answer into
// `result` (512 bytes) and gives 0; Cancel or Esc leaves it alone and gives 1.
int InputBox(const char* title, const char* prompt, const char* initial, char* result);

}  // namespace corvane
