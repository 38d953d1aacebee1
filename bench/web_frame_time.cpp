// The page's frame without the page: PageSaver::Tick (the saver's Draw, and the
// frame's copy into the canvas's pixels) at a size and detail, timed natively.
// bench/web-cost times the same calls in the browser's WebAssembly.
//
//     web_frame_time WIDTH HEIGHT DETAIL FRAMES    # prints milliseconds per frame
#include "host/web/PageSaver.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>


int
main(int argc, char** argv)
{
	if (argc != 5) {
		std::fprintf(stderr, "usage: web_frame_time WIDTH HEIGHT DETAIL FRAMES\n");
		return 2;
	}
	const int32 width = std::atoi(argv[1]);
	const int32 height = std::atoi(argv[2]);
	const int8 detail = int8(std::atoi(argv[3]));
	const int frames = std::atoi(argv[4]);

	host::PageSaver page;
	std::string error;
	if (!page.Resize(width, height, error) || !page.Start(detail, error)) {
		std::fprintf(stderr, "web_frame_time: %s\n", error.c_str());
		return 1;
	}
	// One rise and fall first, as the page has drawn before it is timed.
	for (int i = 0; i < 40; i++)
		page.Tick();
	const auto start = std::chrono::steady_clock::now();
	for (int i = 0; i < frames; i++)
		page.Tick();
	const std::chrono::duration<double, std::milli> elapsed
		= std::chrono::steady_clock::now() - start;
	std::printf("%.3f\n", elapsed.count() / frames);
	return 0;
}
