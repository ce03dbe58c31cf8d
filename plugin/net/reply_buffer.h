// The storage of a reply that grows while it is received: doubled when it is full, and
// grown with realloc, which moves a large block by remapping its pages rather than by
// copying them, so a long download is neither copied over and over nor zero-filled.
#pragma once

#include <cstddef>

namespace corvane {

class ReplyBuffer {
 public:
  ReplyBuffer() = default;
  ~ReplyBuffer();
  ReplyBuffer(const ReplyBuffer&) = delete;
  ReplyBuffer& operator=(const ReplyBuffer&) = delete;

  // Makes room for at least `bytes`, keeping what is held. False (and nothing held any
  // more) when the memory cannot be had.
  bool Reserve(size_t bytes);
  void Release();

  char* data() { return data_; }
  const char* data() const { return data_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return data_ == nullptr; }

 private:
  char* data_ = nullptr;
  size_t capacity_ = 0;
};

}  // namespace corvane
