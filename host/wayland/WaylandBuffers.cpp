#include "host/wayland/WaylandBuffers.h"

#include "host/posix/FileDescriptor.h"
#include "host/wayland/WaylandObject.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/mman.h>


namespace host {

namespace {

void
buffer_released(void* data, wl_buffer*)
{
	static_cast<WaylandBuffers::Buffer*>(data)->busy = false;
}


const wl_buffer_listener kBufferListener = {.release = buffer_released};

} // namespace


void
WaylandBuffers::Buffer::Reset()
{
	if (buffer != nullptr)
		wl_buffer_destroy(buffer);
	buffer = nullptr;
	pixels = nullptr;
	busy = false;
}


WaylandBuffers::~WaylandBuffers()
{
	_Unmap();
}


bool
WaylandBuffers::Fit(wl_shm* shm, int width, int height, std::string& error)
{
	if (width == fWidth && height == fHeight && fMemory != nullptr)
		return true;
	// A busy buffer may be destroyed: the compositor keeps what it shows.
	for (Buffer& buffer : fBuffers)
		buffer.Reset();
	_Unmap();
	fWidth = 0;
	fHeight = 0;

	const size_t stride = size_t(width) * 4;
	const size_t frameBytes = stride * size_t(height);
	const size_t bytes = frameBytes * kCount;
	const std::string size = std::to_string(width) + "x" + std::to_string(height);
	// wl_shm pools are sized in 32 bits.
	if (bytes > size_t(std::numeric_limits<int32_t>::max())) {
		error = "Wayland buffers of " + size + " need more than 2 GiB";
		return false;
	}
	FileDescriptor fd(memfd_create("zidozizivaz-frames", MFD_CLOEXEC));
	if (fd.Get() < 0 || ftruncate(fd.Get(), off_t(bytes)) != 0) {
		error = "cannot make Wayland buffers of " + size + ": " + std::strerror(errno);
		return false;
	}
	void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.Get(), 0);
	if (memory == MAP_FAILED) {
		error = "cannot map Wayland buffers of " + size + ": " + std::strerror(errno);
		return false;
	}
	fMemory = memory;
	fBytes = bytes;

	// The buffers keep the pool's memory after the pool is gone.
	WaylandObject<wl_shm_pool, wl_shm_pool_destroy> pool(
		wl_shm_create_pool(shm, fd.Get(), int32_t(bytes)));
	for (int index = 0; index < kCount; index++) {
		Buffer& buffer = fBuffers[size_t(index)];
		buffer.buffer = wl_shm_pool_create_buffer(pool.get(), int32_t(frameBytes) * index, width,
			height, int32_t(stride), WL_SHM_FORMAT_XRGB8888);
		buffer.pixels = reinterpret_cast<uint32*>(static_cast<char*>(memory) + frameBytes * index);
		wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
	}
	fWidth = width;
	fHeight = height;
	return true;
}


WaylandBuffers::Buffer*
WaylandBuffers::Free()
{
	for (Buffer& buffer : fBuffers) {
		if (buffer.buffer != nullptr && !buffer.busy)
			return &buffer;
	}
	return nullptr;
}


bool
WaylandBuffers::HasFree() const
{
	return std::any_of(fBuffers.begin(), fBuffers.end(),
		[](const Buffer& buffer) { return buffer.buffer != nullptr && !buffer.busy; });
}


void
WaylandBuffers::_Unmap()
{
	if (fMemory != nullptr)
		munmap(fMemory, fBytes);
	fMemory = nullptr;
	fBytes = 0;
}

} // namespace host
