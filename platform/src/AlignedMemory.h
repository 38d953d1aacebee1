// Memory for a bitmap's own pixels, on a 64-byte boundary so that whole rows
// can be written with wide stores. Each system's C library has its own call
// for it (and its own release), so each system has its own source.
#ifndef _ALIGNED_MEMORY_H
#define _ALIGNED_MEMORY_H

#include <cstddef>

namespace BPrivate {

// `length` bytes, a multiple of 64, on a 64-byte boundary; null when there is
// not that much memory.
void* allocate_aligned(size_t length);

// Gives back what allocate_aligned gave; null does nothing.
void free_aligned(void* memory);

} // namespace BPrivate

#endif
