// The size of the frames an output draws, in pixels.
#ifndef HOST_COMMON_FRAME_SIZE_H
#define HOST_COMMON_FRAME_SIZE_H


namespace host {

struct FrameSize
{
	int width = 0;
	int height = 0;

	bool operator==(const FrameSize&) const = default;
};

// A window's or a headless run's size where nothing else gives one.
inline constexpr FrameSize kDefaultFrameSize = {1024, 768};
// The largest side of a frame (--size, a headless run).
inline constexpr int kMaxFrameSide = 16384;

} // namespace host

#endif
