// Replaces every form of the global operator new and delete with ones that
// count the allocations. Include it in exactly one source file of a program
// (a replacement function may be defined only once, and not inline), and
// never in a sanitizer build, whose allocator it would hide.
#ifndef TESTS_SUPPORT_COUNTING_NEW_H
#define TESTS_SUPPORT_COUNTING_NEW_H

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>


namespace counting_new {

// Every successful operator new of any form adds one.
inline std::atomic<std::size_t> allocations{0};
// Every operator delete of any form with a non-null pointer adds one.
inline std::atomic<std::size_t> deallocations{0};


inline std::size_t
Allocations()
{
	return allocations.load(std::memory_order_relaxed);
}


inline std::size_t
Deallocations()
{
	return deallocations.load(std::memory_order_relaxed);
}


inline void
Free(void* memory)
{
	if (memory != nullptr)
		deallocations.fetch_add(1, std::memory_order_relaxed);
	std::free(memory);
}


inline void*
Allocate(std::size_t size, std::size_t alignment)
{
	if (size == 0)
		size = 1;
	void* memory;
	if (alignment <= alignof(std::max_align_t))
		memory = std::malloc(size);
	else
		memory = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
	if (memory != nullptr)
		allocations.fetch_add(1, std::memory_order_relaxed);
	return memory;
}


inline void*
AllocateOrThrow(std::size_t size, std::size_t alignment)
{
	void* memory = Allocate(size, alignment);
	if (memory == nullptr)
		throw std::bad_alloc();
	return memory;
}

} // namespace counting_new


void*
operator new(std::size_t size)
{
	return counting_new::AllocateOrThrow(size, 0);
}


void*
operator new[](std::size_t size)
{
	return counting_new::AllocateOrThrow(size, 0);
}


void*
operator new(std::size_t size, const std::nothrow_t&) noexcept
{
	return counting_new::Allocate(size, 0);
}


void*
operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
	return counting_new::Allocate(size, 0);
}


void*
operator new(std::size_t size, std::align_val_t alignment)
{
	return counting_new::AllocateOrThrow(size, std::size_t(alignment));
}


void*
operator new[](std::size_t size, std::align_val_t alignment)
{
	return counting_new::AllocateOrThrow(size, std::size_t(alignment));
}


void*
operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
	return counting_new::Allocate(size, std::size_t(alignment));
}


void*
operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
	return counting_new::Allocate(size, std::size_t(alignment));
}


// Both malloc and aligned_alloc memory goes back with free.
void
operator delete(void* memory) noexcept
{
	counting_new::Free(memory);
}


void
operator delete[](void* memory) noexcept
{
	counting_new::Free(memory);
}


void
operator delete(void* memory, std::size_t) noexcept
{
	counting_new::Free(memory);
}


void
operator delete[](void* memory, std::size_t) noexcept
{
	counting_new::Free(memory);
}


void
operator delete(void* memory, const std::nothrow_t&) noexcept
{
	counting_new::Free(memory);
}


void
operator delete[](void* memory, const std::nothrow_t&) noexcept
{
	counting_new::Free(memory);
}


void
operator delete(void* memory, std::align_val_t) noexcept
{
	counting_new::Free(memory);
}


void
operator delete[](void* memory, std::align_val_t) noexcept
{
	counting_new::Free(memory);
}


void
operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
	counting_new::Free(memory);
}


void
operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
	counting_new::Free(memory);
}


void
operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
	counting_new::Free(memory);
}


void
operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept
{
	counting_new::Free(memory);
}

#endif
