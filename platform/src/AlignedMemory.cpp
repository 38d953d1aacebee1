// The C library's aligned memory, which free() gives back.
#include "platform/src/AlignedMemory.h"

#include <cstdlib>


void*
BPrivate::allocate_aligned(size_t length)
{
	return std::aligned_alloc(64, length);
}


void
BPrivate::free_aligned(void* memory)
{
	std::free(memory);
}
