// A zero-filled byte buffer that grows cheaply to many megabytes, for responses and
// messages received from a server. Its memory is mapped straight from the system: a
// growing buffer keeps its bytes in place or has its mapping moved (mremap), never
// copied, and a large one asks for transparent huge pages, so filling it costs one
// page fault per 2 MB rather than per 4 KB.
#pragma once

#include <cstddef>

namespace platform {

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ~ByteBuffer();
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Sets the size; the bytes added are zero. False, with the buffer as it was, when
  // the memory cannot be had. Shrinking keeps the memory for later growth.
  bool Resize(size_t size);
  // Gives all memory back; the buffer is empty.
  void Release();

  char* data() { return bytes_; }  // null while nothing was ever held
  const char* data() const { return bytes_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char& operator[](size_t i) { return bytes_[i]; }
  const char& operator[](size_t i) const { return bytes_[i]; }

 private:
  char* bytes_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // every byte from size_ to mapped_ is zero
};

}  // namespace platform
