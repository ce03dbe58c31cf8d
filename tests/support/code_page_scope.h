// Runs a test on a chosen console code page and restores the one before, so that the
// 8-bit CP866 behaviour stays tested beside the UTF-8 default.
#pragma once

#include "platform/code_page.h"

namespace corvane_test {

class ScopedCodePage {
 public:
  explicit ScopedCodePage(int number) : before_(platform::ConsoleCodePage()) { platform::SetConsoleCodePage(number); }
  ~ScopedCodePage() { platform::SetConsoleCodePage(before_); }
  ScopedCodePage(const ScopedCodePage&) = delete;
  ScopedCodePage& operator=(const ScopedCodePage&) = delete;

 private:
  int before_;
};

}  // namespace corvane_test
