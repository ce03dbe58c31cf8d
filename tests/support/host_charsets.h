// A panel's character-set table matched against the headless host's real character
// tables (built with iconv), with no user sets.
#pragma once

#include <memory>

#include "plugin/config/charset_table.h"

namespace corvane_test {

std::unique_ptr<corvane::CharsetTable> HostCharsets();

}  // namespace corvane_test
