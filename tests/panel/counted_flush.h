// A stand-in for the disk's flush in the tests of flushing threads: it counts its calls
// and fails with the error set, as a disk can.
#pragma once

#include <atomic>
#include <cerrno>

namespace corvane_test {

inline std::atomic<int> flushes{0};
inline std::atomic<int> flush_error{0};

inline int CountedFlush(int) {
  ++flushes;
  if (flush_error != 0) {
    errno = flush_error;
    return -1;
  }
  return 0;
}

}  // namespace corvane_test
