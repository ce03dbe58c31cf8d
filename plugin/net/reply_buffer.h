// The storage of a reply that grows while it is received: doubled when it is full and
// moved by remapping its pages rather than copying them, with the pages just ahead of
// the data brought in a megabyte at a time instead of one fault per page. A long
// download is neither copied over and over nor zero-filled by hand.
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
  size_t prepared_ = 0;  // bytes from the start whose pages are in
};

}  // namespace corvane
