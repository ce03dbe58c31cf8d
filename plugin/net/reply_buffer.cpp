#include "plugin/net/reply_buffer.h"

#include <cstdlib>

namespace corvane {

ReplyBuffer::~ReplyBuffer() { Release(); }

void ReplyBuffer::Release() {
  std::free(data_);
  data_ = nullptr;
  capacity_ = 0;
}

bool ReplyBuffer::Reserve(size_t bytes) {
  if (bytes <= capacity_) return true;
  size_t grown = capacity_ * 2;
  if (grown < bytes) grown = bytes;
  void* moved = std::realloc(data_, grown);
  if (moved == nullptr) {
    Release();
    return false;
  }
  data_ = static_cast<char*>(moved);
  capacity_ = grown;
  return true;
}

}  // namespace corvane
