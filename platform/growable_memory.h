// Memory for a buffer that grows to any size while data streams into it: pages mapped
// straight from the system and moved by remapping when the buffer grows, so nothing is
// ever copied; pages can be brought in ahead of use in one call rather than one fault
// per page.
#pragma once

#include <cstddef>

namespace platform {

// A new mapping of at least `bytes` (rounded up to whole pages); null when refused.
// *mapped gets the size mapped.
void* MapMemory(size_t bytes, size_t* mapped);
// Grows a mapping to at least `bytes`, keeping its content, possibly at a new address;
// null (and the old mapping kept) when refused.
void* GrowMemory(void* memory, size_t old_mapped, size_t bytes, size_t* mapped);
void UnmapMemory(void* memory, size_t mapped);
// Brings in the pages of [memory, memory + bytes) for writing now; a hint only.
void PrepareForWriting(void* memory, size_t bytes);

}  // namespace platform
