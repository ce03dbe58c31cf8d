/*
 * Opens a file for appending under a non-blocking exclusive flock, writes gathered pieces with
 * writev, and closes the descriptor, which drops the lock. Callers open once, append any number of
 * times and then close; the lock is what refuses a second opener.
 */
#include "platform/exclusive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace platform {

int OpenExclusiveAppend(const char* path) {
  if (path == nullptr || path[0] == '\0') return -1;
  int fd;
  // Retried only when a signal interrupts open; any other failure gives -1.
  do {
    fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  // flock belongs to the open file, so a second open in this very process is refused too.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Closed so that a refused open leaves no descriptor behind.
    close(fd);
    return -1;
  }
  return fd;
}

bool AppendPieces(int fd, const Piece* pieces, int count) {
  std::vector<iovec> left;
  for (int i = 0; i < count; ++i) {
    if (pieces[i].length > 0) left.push_back({const_cast<void*>(pieces[i].data), pieces[i].length});
  }
  size_t first = 0;
  while (first < left.size()) {
    // writev takes at most IOV_MAX entries, so a long list goes out in several calls.
    int batch = static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX));
    ssize_t written = writev(fd, left.data() + first, batch);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, so the loop cannot repeat forever.
    if (written <= 0) return false;
    // Skips what the write finished: pieces of 5 and 10 bytes with 8 written leave the second
    // piece trimmed to its last 7 bytes.
    size_t done = static_cast<size_t>(written);
    while (first < left.size() && done >= left[first].iov_len) done -= left[first++].iov_len;
    if (first < left.size()) {
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
      left[first].iov_len -= done;
    }
  }
  return true;
}

void CloseExclusive(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace platform
