// A property a fuzz target checks on what the code under test gave: when it does not
// hold, the run stops as on a crash, and libFuzzer keeps the input.
#pragma once

#include <cstdlib>

namespace corvane_fuzz {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace corvane_fuzz
