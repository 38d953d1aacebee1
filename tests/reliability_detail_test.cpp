// A stored detail outside 1 to 10: the saver takes it without a range test,
// the mesh has 200 x detail^2 triangles (|detail| cells a side), nothing
// crashes, and the host's memory stays within what those triangles need.
#include "saver/ZIDoziziZivaz.h"

#include "geometry/RVTriangle.h"
#include "render/RVBuffer.h"
#include "surface/RVParser.h"
#include "tests/support/host_process.h"

#include <gtest/gtest.h>

#include <Bitmap.h>
#include <Message.h>
#include <View.h>

#include <BitmapPresenter.h>
#include <ViewPrivate.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sys/resource.h>


using BPrivate::ViewPrivate;

extern float f;
extern float dx;

namespace fs = std::filesystem;


namespace {

constexpr int8 kOutOfRange[] = {0, 12, -3, 127, -128};


class KeepingPresenter : public BitmapPresenter
{
public:
	void Present(const BBitmap& bitmap, BPoint) override
	{
		pixels.assign(static_cast<const char*>(bitmap.Bits()), size_t(bitmap.BitsLength()));
	}

	std::string pixels;
};


struct Frame
{
	int32 count = -1;
	int8 detail = 0;
	std::string pixels;
};


// The first frame of a fresh run at 64x64 from the amplitude's load values.
Frame
first_frame(int8 detail)
{
	f = 0.05f;
	dx = 0.05f;
	BMessage settings;
	settings.AddInt8("detail", detail);
	std::unique_ptr<ZIDoziziZivaz> saver(
		static_cast<ZIDoziziZivaz*>(instantiate_screen_saver(&settings, 1)));
	KeepingPresenter presenter;
	BView view(BRect(0, 0, 63, 63), "host", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	ViewPrivate::SetPresenter(view, &presenter);
	EXPECT_EQ(saver->StartSaver(&view, false), B_OK);
	saver->Draw(&view, 0);
	Frame frame;
	frame.detail = saver->detail;
	frame.count = saver->surface != nullptr ? saver->surface->count : -1;
	frame.pixels = presenter.pixels;
	saver->StopSaver();
	return frame;
}


int64
triangle_bytes(int detail)
{
	return int64(200) * detail * detail * int64(sizeof(RVTriangle));
}


// The largest resident size of any child process that has ended, in bytes.
int64
children_peak_rss()
{
	rusage usage = {};
	getrusage(RUSAGE_CHILDREN, &usage);
	return int64(usage.ru_maxrss) * 1024;
}

}	// namespace


TEST(ReliabilityDetail, TheHostRunsAStoredDetailWithinTheMemoryItsMeshNeeds)
{
	const fs::path folder = fs::path(std::getenv("HOME")) / "detail";
	fs::create_directories(folder);
	auto start = [&](int detail) {
		const fs::path settings = folder / ("settings" + std::to_string(detail));
		std::ofstream(settings) << "int8 detail " << detail << "\n";
		const fs::path output = folder / ("frames" + std::to_string(detail));
		// One frame: the sanitizer build makes the large ones slow, so their
		// guard is long (within the test's own limit of 300 s).
		test::ProcessOptions options;
		options.timeout = std::chrono::seconds(240);
		return std::make_unique<test::Process>(std::vector<std::string>{test::host_binary(),
			"--output", output.string(), "--frames", "1", "--size", "64x64", "--settings",
			settings.string()}, options);
	};
	auto check = [&](int detail, test::Process& process) {
		const test::ProcessResult result = process.Wait();
		EXPECT_EQ(result.exitStatus, 0) << detail << ": " << result.err;
		EXPECT_EQ(result.err, "") << detail;
		EXPECT_TRUE(fs::exists(folder / ("frames" + std::to_string(detail)) / "frame-0000.png"))
			<< detail;
	};
	auto run = [&](int detail) { check(detail, *start(detail)); };

	// The host's own needs, with a mesh too small to count. (A child's peak
	// includes the peak of this process when it was started, so this test
	// comes before the one that makes large meshes in this process.)
	run(1);
	const int64 baseline = children_peak_rss();
	// The mesh's triangles, a quarter more for what an allocator (or the
	// sanitizers' shadow) adds, and 16 MB for the rest of the frame.
	auto bound = [&](int detail) {
		return baseline + triangle_bytes(detail) + triangle_bytes(detail) / 4 + (16 << 20);
	};

	// The peak is over all children so far: the small ones first.
	for (const int detail : {0, -3, 12}) {
		run(detail);
		EXPECT_LE(children_peak_rss(), bound(12)) << detail;
	}
	// The two large ones side by side, to halve the wait.
	const auto large = start(127);
	const auto largest = start(-128);
	check(127, *large);
	check(-128, *largest);
	EXPECT_LE(children_peak_rss(), bound(128));
	// The large meshes were made at all.
	EXPECT_GE(children_peak_rss(), baseline + triangle_bytes(127));
}


TEST(ReliabilityDetail, AStoredDetailIsTakenWithoutARangeTestAndMeshedByItsMagnitude)
{
	for (const int8 detail : kOutOfRange) {
		SCOPED_TRACE(int(detail));
		BMessage settings;
		settings.AddInt8("detail", detail);
		const ZIDoziziZivaz saver(&settings, 1);
		EXPECT_EQ(saver.detail, detail);

		// The meshes of the large ones are drawn by the host's run above;
		// here only built.
		Vozo surface("", nullptr, 2);
		Create(&surface, detail);
		EXPECT_EQ(surface.count, 200 * int(detail) * int(detail));
	}

	for (const int8 detail : {0, 12, -3}) {
		const Frame frame = first_frame(detail);
		EXPECT_EQ(frame.detail, detail);
		EXPECT_EQ(frame.count, 200 * int(detail) * int(detail));
		EXPECT_EQ(frame.pixels.size(), size_t(64 * 64 * 4));
	}
	// No triangles: a black frame.
	const Frame none = first_frame(0);
	EXPECT_EQ(none.pixels, std::string(64 * 64 * 4, '\0'));
	// A negative detail draws the mesh of its magnitude.
	const Frame three = first_frame(3);
	EXPECT_NE(three.pixels, none.pixels);
	EXPECT_EQ(first_frame(-3).pixels, three.pixels);
}
