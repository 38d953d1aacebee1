// Frames as pixel words (B_RGB32: red in bits 16-23, green 8-15, blue 0-7):
// the Linux host's headless frames (tests/windows/headless-frames) read back,
// to compare the Windows frames with, exactly.
#ifndef TESTS_WINDOWS_SUPPORT_PNG_FRAMES_H
#define TESTS_WINDOWS_SUPPORT_PNG_FRAMES_H

#include <cstdint>
#include <string>
#include <vector>


namespace test {

struct Frame
{
	int width = 0;
	int height = 0;
	std::vector<uint32_t> words;

	bool operator==(const Frame&) const = default;
};

// The folder of a run of headless-frames: ZZ_HEADLESS_FRAMES/WxH-dDETAIL-N.
std::string headless_run(int width, int height, int detail, int frames);

// The run's frames frame-0000.png, frame-0001.png, ... (8-bit RGB, as the
// headless host writes them); fewer when one cannot be read, and then a
// test failure says why.
std::vector<Frame> read_headless_frames(const std::string& run, int count);

// Where two frames of one size first differ, "x,y: 0xAAAAAA != 0xBBBBBB",
// or their sizes; empty when they are equal.
std::string first_difference(const Frame& a, const Frame& b);

} // namespace test

#endif
