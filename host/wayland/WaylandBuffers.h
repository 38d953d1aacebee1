// The frames' wl_shm buffers: three of one size in one memfd pool, each
// drawn into again only after the compositor has released it.
#ifndef HOST_WAYLAND_WAYLAND_BUFFERS_H
#define HOST_WAYLAND_WAYLAND_BUFFERS_H

#include <SupportDefs.h>

#include <array>
#include <cstddef>
#include <string>

#include <wayland-client.h>


namespace host {

class WaylandBuffers
{
public:
	// A frame in flight while the compositor shows the one before and holds
	// one more; a fourth would only add latency.
	static constexpr int kCount = 3;

	struct Buffer
	{
		Buffer() = default;
		~Buffer() { Reset(); }
		Buffer(const Buffer&) = delete;
		Buffer& operator=(const Buffer&) = delete;

		// Destroys the wl_buffer, if any.
		void Reset();

		wl_buffer* buffer = nullptr;
		// XRGB8888: the bitmap's B, G, R bytes on a little-endian machine, and
		// X 0xff.
		uint32* pixels = nullptr;
		// Attached and committed, not yet released.
		bool busy = false;
	};

	WaylandBuffers() = default;
	~WaylandBuffers();
	WaylandBuffers(const WaylandBuffers&) = delete;
	WaylandBuffers& operator=(const WaylandBuffers&) = delete;

	int Width() const { return fWidth; }
	int Height() const { return fHeight; }

	// Buffers of this size, new ones unless they have it already; false with
	// one line in `error` when the memory cannot be had.
	bool Fit(wl_shm* shm, int width, int height, std::string& error);
	// A buffer the compositor does not hold, or null when all are busy.
	Buffer* Free();
	bool HasFree() const;

private:
	void _Unmap();

	std::array<Buffer, kCount> fBuffers;
	void* fMemory = nullptr;
	size_t fBytes = 0;
	int fWidth = 0;
	int fHeight = 0;
};

} // namespace host

#endif
