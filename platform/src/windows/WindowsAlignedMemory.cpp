// Windows' C library has no aligned_alloc: its aligned memory has a release
// of its own.
#include "platform/src/AlignedMemory.h"

#include <malloc.h>


void*
BPrivate::allocate_aligned(size_t length)
{
	return _aligned_malloc(length, 64);
}


void
BPrivate::free_aligned(void* memory)
{
	_aligned_free(memory);
}
