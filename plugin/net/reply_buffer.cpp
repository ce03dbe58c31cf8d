/*
 * Grows the reply storage by remapping pages and brings in the pages just ahead of the written
 * data in steps of a megabyte.
 */
#include "plugin/net/reply_buffer.h"

#include "platform/growable_memory.h"

namespace corvane {

namespace {

constexpr size_t kPrepareStep = 1 << 20;

}  // namespace

ReplyBuffer::~ReplyBuffer() { Release(); }

void ReplyBuffer::Release() {
  platform::UnmapMemory(data_, capacity_);
  data_ = nullptr;
  capacity_ = 0;
  prepared_ = 0;
}

bool ReplyBuffer::Reserve(size_t bytes) {
  if (bytes > capacity_) {
    // At least doubled: capacity 4096 asked for 5000 gives 8192, asked for 20000 gives 20000; the
    // size mapped becomes the capacity.
    size_t wanted = capacity_ * 2 > bytes ? capacity_ * 2 : bytes;
    size_t mapped = 0;
    void* memory = data_ == nullptr ? platform::MapMemory(wanted, &mapped)
                                    : platform::GrowMemory(data_, capacity_, wanted, &mapped);
    if (memory == nullptr) {
      Release();
      return false;
    }
    data_ = static_cast<char*>(memory);
    capacity_ = mapped;
  }
  // Only buffers above a megabyte are prepared, up to one megabyte past the bytes asked for.
  if (bytes > prepared_ && capacity_ > kPrepareStep) {
    size_t until = bytes + kPrepareStep < capacity_ ? bytes + kPrepareStep : capacity_;
    platform::PrepareForWriting(data_ + prepared_, until - prepared_);
    prepared_ = until;
  }
  return true;
}

}  // namespace corvane
