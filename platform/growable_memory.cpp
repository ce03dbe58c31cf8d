/*
 * Hands out anonymous private page mappings, grows them with mremap instead of copying, and frees
 * them with munmap. Callers keep the mapped size each call reports and pass it back to GrowMemory
 * and UnmapMemory; sizes are always whole pages.
 */
#include "platform/growable_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {

size_t PageSize() {
  // Asked of the system once; later calls reuse it.
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUp(size_t bytes) {
  size_t page = PageSize();
  // With 4096-byte pages, 5000 bytes round to 8192 and 4096 stays 4096.
  return (bytes + page - 1) / page * page;
}

}  // namespace

void* MapMemory(size_t bytes, size_t* mapped) {
  // mmap refuses a length of zero, so an empty request still maps one page.
  size_t size = RoundUp(bytes == 0 ? 1 : bytes);
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  *mapped = size;
  return memory;
}

void* GrowMemory(void* memory, size_t old_mapped, size_t bytes, size_t* mapped) {
  size_t size = RoundUp(bytes);
  // A request that fits in the pages already mapped keeps the mapping and its address.
  if (size <= old_mapped) {
    *mapped = old_mapped;
    return memory;
  }
  void* moved = mremap(memory, old_mapped, size, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return nullptr;
  *mapped = size;
  return moved;
}

void UnmapMemory(void* memory, size_t mapped) {
  if (memory != nullptr) munmap(memory, mapped);
}

void PrepareForWriting(void* memory, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  uintptr_t page = PageSize();
  // madvise needs a page-aligned start, so the range begins at the page that holds memory.
  uintptr_t from = reinterpret_cast<uintptr_t>(memory) / page * page;
  uintptr_t to = reinterpret_cast<uintptr_t>(memory) + bytes;
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

}  // namespace platform
