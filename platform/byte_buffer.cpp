#include "platform/byte_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t PageSize() {
  static const size_t page = [] {
    long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<size_t>(size) : size_t{4096};
  }();
  return page;
}

}  // namespace

ByteBuffer::~ByteBuffer() { Release(); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
  }
  return *this;
}

void ByteBuffer::Release() {
  if (bytes_ != nullptr) munmap(bytes_, mapped_);
  bytes_ = nullptr;
  size_ = 0;
  mapped_ = 0;
}

namespace {

// A fresh mapping whose start lies on a huge-page boundary, so that the kernel can back
// all of it with huge pages; null when none can be had.
char* MapAligned(size_t size) {
  const size_t padded = size + kHugePage;
  void* raw = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + padded;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  return reinterpret_cast<char*>(aligned);
}

}  // namespace

bool ByteBuffer::Resize(size_t size) {
  if (size <= size_) {
    if (size < size_) memset(bytes_ + size, 0, size_ - size);  // what lies past the size stays zero
    size_ = size;
    return true;
  }
  if (size <= mapped_) {
    size_ = size;
    return true;
  }
  // Doubling keeps the number of remappings small while a response streams in; large
  // buffers take whole huge pages.
  const size_t unit = size >= kHugePage / 2 ? kHugePage : PageSize();
  size_t wanted = mapped_ > SIZE_MAX / 2 ? size : (size > mapped_ * 2 ? size : mapped_ * 2);
  if (wanted > SIZE_MAX - unit) return false;
  wanted = (wanted + unit - 1) / unit * unit;

  char* bytes = nullptr;
  if (unit == kHugePage) {
    // In place when the space after the mapping is free, else moved (not copied) to a
    // new aligned place.
    void* grown = bytes_ == nullptr ? MAP_FAILED : mremap(bytes_, mapped_, wanted, 0);
    if (grown != MAP_FAILED) {
      bytes = static_cast<char*>(grown);
    } else {
      bytes = MapAligned(wanted);
      if (bytes == nullptr) return false;
      if (bytes_ != nullptr &&
          mremap(bytes_, mapped_, wanted, MREMAP_MAYMOVE | MREMAP_FIXED, bytes) == MAP_FAILED) {
        munmap(bytes, wanted);
        return false;
      }
    }
    madvise(bytes, wanted, MADV_HUGEPAGE);  // a hint; may be refused
  } else {
    void* mapping = bytes_ == nullptr
                        ? mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                        : mremap(bytes_, mapped_, wanted, MREMAP_MAYMOVE);
    if (mapping == MAP_FAILED) return false;
    bytes = static_cast<char*>(mapping);
  }
  bytes_ = bytes;
  mapped_ = wanted;
  size_ = size;
  return true;
}

}  // namespace platform
