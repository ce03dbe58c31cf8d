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
  // Doubling keeps the number of remappings small while a response streams in.
  const size_t page = PageSize();
  size_t wanted = mapped_ > SIZE_MAX / 2 ? size : (size > mapped_ * 2 ? size : mapped_ * 2);
  if (wanted > SIZE_MAX - page) return false;
  wanted = (wanted + page - 1) / page * page;
  void* mapping = bytes_ == nullptr
                      ? mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                      : mremap(bytes_, mapped_, wanted, MREMAP_MAYMOVE);
  if (mapping == MAP_FAILED) return false;
  if (wanted >= kHugePage) madvise(mapping, wanted, MADV_HUGEPAGE);  // a hint; may be refused
  bytes_ = static_cast<char*>(mapping);
  mapped_ = wanted;
  size_ = size;
  return true;
}

}  // namespace platform
