// The visuals the host draws with, on Xvfb servers of depths 8, 15, 16 and
// 30: the frames read back equal the channel formula (with shared memory and
// without, in a window of the host's own and in one it was handed), greys
// that stay neutral at 15 and 16 bits, the greys of colormap visuals, the view
// colour's pixel, and the visual that -visual chooses.
// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "host/common/ConfigPanel.h"
#include "host/x11/X11GreyRamp.h"
#include "host/x11/X11VisualChoice.h"
#include "host/x11/X11Window.h"
#include "tests/support/host_process.h"
#include "tests/support/test_files.h"
#include "tests/support/x11_test_display.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>


namespace {

using host::Clock;
using host::X11Window;
using namespace std::chrono_literals;

constexpr int kWidth = 32;
constexpr int kHeight = 16;


// ":N" of the fixture's server of this depth; empty when there is none.
std::string
depth_display_name(int depth)
{
	const char* folder = std::getenv("ZZ_DEPTH_DISPLAY_DIR");
	if (folder == nullptr)
		return {};
	std::ifstream in(std::string(folder) + "/" + std::to_string(depth) + "/display");
	std::string name;
	in >> name;
	return name;
}


// Every channel value in every channel, and colours that are not grey.
uint32
pattern_word(int i)
{
	return uint32(i & 0xff) << 16 | uint32((i * 7 + 3) & 0xff) << 8 | uint32((255 - i) & 0xff);
}


// Every grey, then every grey made a colour by one step in blue.
uint32
grey_pattern_word(int i)
{
	const uint32 grey = uint32(i & 0xff) * 0x010101;
	return i < 256 ? grey : grey ^ 1;
}


std::unique_ptr<BBitmap>
pattern_bitmap(uint32 (*word)(int) = pattern_word)
{
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, kWidth - 1, kHeight - 1), B_RGB32);
	auto* bits = static_cast<uint32*>(bitmap->Bits());
	for (int i = 0; i < kWidth * kHeight; i++)
		bits[i] = word(i);
	return bitmap;
}


// v * (2^n - 1) + 127) / 255 in the mask's place.
uint32
channel_pixel(uint32 value, unsigned long mask)
{
	const int bits = std::popcount(mask);
	return (value * ((1u << bits) - 1) + 127) / 255 << std::countr_zero(mask);
}


std::vector<uint32_t>
expected_pixels(const XVisualInfo& info)
{
	const unsigned long colour = info.red_mask | info.green_mask | info.blue_mask;
	const uint32 alpha = info.depth == 32 ? ~uint32(colour) : 0;
	std::vector<uint32_t> pixels;
	for (int i = 0; i < kWidth * kHeight; i++) {
		const uint32 word = pattern_word(i);
		pixels.push_back(channel_pixel(word >> 16 & 0xff, info.red_mask)
			| channel_pixel(word >> 8 & 0xff, info.green_mask)
			| channel_pixel(word & 0xff, info.blue_mask) | alpha);
	}
	return pixels;
}


// The grey pattern at 5-6-5 or 5-5-5: a grey's green is the level nearest to
// its red's (and blue's) intensity; a colour is each channel's formula.
std::vector<uint32_t>
expected_grey_pixels(const XVisualInfo& info)
{
	const int greenBits = std::popcount(info.green_mask);
	std::vector<uint32_t> pixels;
	for (int i = 0; i < kWidth * kHeight; i++) {
		const uint32 word = grey_pattern_word(i);
		const uint32 red = channel_pixel(word >> 16 & 0xff, info.red_mask);
		const uint32 blue = channel_pixel(word & 0xff, info.blue_mask);
		const uint32 level = red >> std::countr_zero(info.red_mask);
		// 31 and 63 have no level halfway between two.
		const uint32 green = i < 256
			? (level * ((1u << greenBits) - 1) * 2 + 31) / 62
			: channel_pixel(word >> 8 & 0xff, info.green_mask) >> std::countr_zero(info.green_mask);
		pixels.push_back(red | green << std::countr_zero(info.green_mask) | blue);
	}
	return pixels;
}


XVisualInfo
visual_info(Display* display, VisualID id)
{
	XVisualInfo pattern = {};
	pattern.visualid = id;
	int count = 0;
	XVisualInfo* list = XGetVisualInfo(display, VisualIDMask, &pattern, &count);
	XVisualInfo info = {};
	if (list != nullptr) {
		info = list[0];
		XFree(list);
	}
	return info;
}


XWindowAttributes
attributes_of(Display* display, Window window)
{
	XWindowAttributes attributes = {};
	XGetWindowAttributes(display, window, &attributes);
	return attributes;
}


// Puts the pattern until it shows (a window of the host's own keeps nothing
// until it is mapped) and returns what the window shows.
std::vector<uint32_t>
show_pattern(X11Window& window, X11TestDisplay& display, const std::vector<uint32_t>& wanted,
	uint32 (*word)(int) = pattern_word)
{
	const std::unique_ptr<BBitmap> bitmap = pattern_bitmap(word);
	std::vector<uint32_t> pixels;
	const auto guard = Clock::now() + 10s;
	while (pixels != wanted && Clock::now() < guard) {
		EXPECT_TRUE(window.Present(*bitmap, BPoint(0, 0)));
		EXPECT_EQ(window.Wait(Clock::now() + 20ms, -1), X11Window::kOpen) << window.Failure();
		pixels = display.Pixels(window.XWindow(), kWidth, kHeight);
	}
	return pixels;
}


std::unique_ptr<X11Window>
open_own(const std::string& name, bool sharedMemory, const std::string& visual = "",
	bool install = false, std::string* failure = nullptr)
{
	host::X11WindowOptions options;
	options.title = "visual test";
	options.width = kWidth;
	options.height = kHeight;
	options.visual = visual;
	options.display.name = name;
	options.display.sharedMemory = sharedMemory;
	options.display.installColormap = install;
	std::string error;
	std::unique_ptr<X11Window> window = X11Window::Open(options, error);
	if (failure != nullptr)
		*failure = error;
	else
		EXPECT_NE(window, nullptr) << error;
	return window;
}


std::unique_ptr<X11Window>
adopt(const std::string& name, Window target, bool sharedMemory, std::string* failure = nullptr)
{
	host::X11DisplayOptions options;
	options.name = name;
	options.sharedMemory = sharedMemory;
	std::string error;
	std::unique_ptr<X11Window> window = X11Window::Adopt(target, options, error);
	if (failure != nullptr)
		*failure = error;
	else
		EXPECT_NE(window, nullptr) << error;
	return window;
}


// The intensity of each pixel's colormap entry, as the mean of its channels.
std::vector<uint32>
entry_values(Display* display, Colormap colormap, const std::vector<uint32_t>& pixels)
{
	std::vector<XColor> colours(pixels.size());
	for (size_t i = 0; i < pixels.size(); i++)
		colours[i].pixel = pixels[i];
	XQueryColors(display, colormap, colours.data(), int(colours.size()));
	std::vector<uint32> values;
	for (const XColor& colour : colours)
		values.push_back((uint32(colour.red) + colour.green + colour.blue + 1) / 3);
	return values;
}


// Takes every free cell of a colormap for the test's connection, giving
// back the last `left` of them; what it took goes with the connection.
std::vector<unsigned long>
fill_colormap(Display* display, Colormap colormap, size_t left)
{
	std::vector<unsigned long> taken;
	unsigned long pixel = 0;
	while (XAllocColorCells(display, colormap, False, nullptr, 0, &pixel, 1))
		taken.push_back(pixel);
	// Not a grey: the host's greys are told from these.
	for (const unsigned long cell : taken) {
		XColor red = {cell, 65535, 0, 0, DoRed | DoGreen | DoBlue, 0};
		XStoreColor(display, colormap, &red);
	}
	left = std::min(left, taken.size());
	XFreeColors(display, colormap, taken.data() + taken.size() - left, int(left), 0);
	taken.resize(taken.size() - left);
	XSync(display, False);
	return taken;
}


// The distinct greys of a colormap (its entries of three equal channels),
// but for the cells the test holds.
std::vector<uint32>
map_greys(Display* display, Colormap colormap, const std::vector<unsigned long>& taken)
{
	std::vector<XColor> colours;
	for (unsigned long pixel = 0; pixel < 256; pixel++) {
		if (std::find(taken.begin(), taken.end(), pixel) == taken.end())
			colours.push_back({pixel, 0, 0, 0, 0, 0});
	}
	XQueryColors(display, colormap, colours.data(), int(colours.size()));
	std::vector<uint32> greys;
	for (const XColor& colour : colours) {
		if (colour.red == colour.green && colour.green == colour.blue
			&& std::find(greys.begin(), greys.end(), colour.red) == greys.end())
			greys.push_back(colour.red);
	}
	return greys;
}


// The grey nearest to the value; the darker of two as near.
uint32
nearest_grey(const std::vector<uint32>& greys, uint32 value)
{
	uint32 nearest = greys.front();
	for (const uint32 grey : greys) {
		const int64 distance = std::llabs(int64(grey) - int64(value));
		const int64 best = std::llabs(int64(nearest) - int64(value));
		if (distance < best || (distance == best && grey < nearest))
			nearest = grey;
	}
	return nearest;
}


size_t
free_cells(Display* display, Colormap colormap)
{
	const std::vector<unsigned long> taken = fill_colormap(display, colormap, 0);
	XFreeColors(display, colormap, const_cast<unsigned long*>(taken.data()), int(taken.size()), 0);
	XSync(display, False);
	return taken.size();
}


class X11Visual : public testing::Test
{
protected:
	// The test's connection to the fixture's server of this depth, or null
	// (and the test skipped) when there is none.
	X11TestDisplay* Server(int depth)
	{
		std::unique_ptr<X11TestDisplay>& display = fDisplays[depth];
		if (display == nullptr)
			display = std::make_unique<X11TestDisplay>(depth_display_name(depth));
		if (display->Name().empty())
			return nullptr;
		EXPECT_TRUE(display->IsOpen()) << display->Name();
		return display->IsOpen() ? display.get() : nullptr;
	}

	std::map<int, std::unique_ptr<X11TestDisplay>> fDisplays;
};

#define OPEN_DISPLAY(variable, depth)                                                              \
	X11TestDisplay* variable = Server(depth);                                                      \
	if (variable == nullptr)                                                                       \
		GTEST_SKIP() << "no Xvfb of depth " << depth << " (ZZ_DEPTH_DISPLAY_DIR)";


TEST_F(X11Visual, DrawsTheChannelFormulaOnScreensOf15_16And30Bits)
{
	for (const int depth : {15, 16, 30}) {
		OPEN_DISPLAY(display, depth);
		Display* x = display->Get();
		const XVisualInfo info = visual_info(x, XVisualIDFromVisual(DefaultVisual(x, 0)));
		ASSERT_EQ(info.depth, depth);
		const std::vector<uint32_t> wanted = expected_pixels(info);
		for (const bool sharedMemory : {false, true}) {
			for (const bool own : {true, false}) {
				SCOPED_TRACE("depth " + std::to_string(depth) + (sharedMemory ? ", shm" : "")
					+ (own ? ", own window" : ", handed over"));
				const std::unique_ptr<X11Window> window = own
					? open_own(display->Name(), sharedMemory)
					: adopt(display->Name(), display->CreateWindow(kWidth, kHeight), sharedMemory);
				ASSERT_NE(window, nullptr);
				EXPECT_EQ(show_pattern(*window, *display, wanted), wanted);
				EXPECT_EQ(window->UsesSharedMemory(), sharedMemory);
			}
		}
	}
}


TEST_F(X11Visual, KeepsGreysNeutralOnScreensOf15And16Bits)
{
	for (const int depth : {15, 16}) {
		OPEN_DISPLAY(display, depth);
		Display* x = display->Get();
		const XVisualInfo info = visual_info(x, XVisualIDFromVisual(DefaultVisual(x, 0)));
		ASSERT_EQ(std::popcount(info.red_mask), 5);
		ASSERT_EQ(std::popcount(info.blue_mask), 5);
		const std::vector<uint32_t> wanted = expected_grey_pixels(info);
		for (const bool own : {true, false}) {
			SCOPED_TRACE(
				"depth " + std::to_string(depth) + (own ? ", own window" : ", handed over"));
			const std::unique_ptr<X11Window> window = own
				? open_own(display->Name(), true)
				: adopt(display->Name(), display->CreateWindow(kWidth, kHeight), true);
			ASSERT_NE(window, nullptr);
			EXPECT_EQ(show_pattern(*window, *display, wanted, grey_pattern_word), wanted);
		}
	}
}


TEST_F(X11Visual, DrawsDirectColorAndAlphaVisualsByTheFormula)
{
	OPEN_DISPLAY(display, 16);
	Display* x = display->Get();
	XVisualInfo direct;
	ASSERT_TRUE(XMatchVisualInfo(x, 0, 16, DirectColor, &direct));
	XVisualInfo alpha;
	ASSERT_TRUE(XMatchVisualInfo(x, 0, 32, TrueColor, &alpha));

	// Handed over: drawn as TrueColor, whatever its colormap holds.
	for (const XVisualInfo* info : {&direct, &alpha}) {
		const std::unique_ptr<X11Window> window
			= adopt(display->Name(), display->CreateWindow(kWidth, kHeight, 0, info), true);
		ASSERT_NE(window, nullptr);
		EXPECT_EQ(show_pattern(*window, *display, expected_pixels(*info)), expected_pixels(*info))
			<< "depth " << info->depth;
	}

	// Its own: the DirectColor visual with a colormap that makes the values
	// linear, from black to white.
	const std::unique_ptr<X11Window> window = open_own(display->Name(), false, "directcolor");
	ASSERT_NE(window, nullptr);
	const XWindowAttributes attributes = attributes_of(x, window->XWindow());
	const XVisualInfo chosen = visual_info(x, XVisualIDFromVisual(attributes.visual));
	ASSERT_EQ(chosen.c_class, DirectColor);
	EXPECT_EQ(show_pattern(*window, *display, expected_pixels(chosen)), expected_pixels(chosen));
	std::vector<XColor> reds;
	for (unsigned long level = 0; level <= (chosen.red_mask >> 11); level++)
		reds.push_back({level << 11, 0, 0, 0, 0, 0});
	XQueryColors(x, attributes.colormap, reds.data(), int(reds.size()));
	EXPECT_EQ(reds.front().red, 0);
	EXPECT_EQ(reds.back().red, 65535);
	for (size_t i = 1; i < reds.size(); i++)
		EXPECT_GT(reds[i].red, reds[i - 1].red) << i;
}


TEST_F(X11Visual, ShowsTheMeanAsTheNearestGreyOnColormapVisuals)
{
	OPEN_DISPLAY(display, 8);
	Display* x = display->Get();
	struct Case
	{
		const char* what;
		int visualClass;
		bool own;
		bool install;
		// Cells of the default colormap left free for the host.
		size_t left;
	};
	// Xvfb's default colormap holds a colour cube and 13 greys before any
	// client comes; the maps of the handed-over windows are new.
	const Case cases[] = {
		{"own window, default colormap", PseudoColor, true, false, 256},
		{"own window, default colormap with 30 cells free", PseudoColor, true, false, 30},
		{"own window, -install", PseudoColor, true, true, 0},
		{"handed-over PseudoColor", PseudoColor, false, false, 256},
		{"handed-over GrayScale", GrayScale, false, false, 256},
		{"handed-over StaticGray", StaticGray, false, false, 256},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		X11TestDisplay filler(display->Name());
		const std::vector<unsigned long> taken
			= fill_colormap(filler.Get(), DefaultColormap(x, 0), c.left);
		std::unique_ptr<X11Window> window;
		if (c.own)
			window = open_own(display->Name(), true, "", c.install);
		else {
			XVisualInfo info;
			ASSERT_TRUE(XMatchVisualInfo(x, 0, 8, c.visualClass, &info));
			window = adopt(display->Name(), display->CreateWindow(kWidth, kHeight, 0, &info), true);
		}
		ASSERT_NE(window, nullptr);
		const XWindowAttributes attributes = attributes_of(x, window->XWindow());
		EXPECT_EQ(attributes.visual->c_class, c.visualClass);
		const std::vector<uint32> greys = map_greys(x, attributes.colormap,
			attributes.colormap == DefaultColormap(x, 0) ? taken : std::vector<unsigned long>());
		ASSERT_GE(greys.size(), 16u);
		EXPECT_EQ(greys.size() == 256, c.left == 256 ? !c.own : c.install);

		std::vector<uint32> wanted;
		for (int i = 0; i < kWidth * kHeight; i++)
			wanted.push_back(nearest_grey(greys, host::mean_channel(pattern_word(i)) * 257));
		std::vector<uint32> values;
		const auto guard = Clock::now() + 10s;
		const std::unique_ptr<BBitmap> bitmap = pattern_bitmap();
		while (values != wanted && Clock::now() < guard) {
			ASSERT_TRUE(window->Present(*bitmap, BPoint(0, 0)));
			ASSERT_EQ(window->Wait(Clock::now() + 20ms, -1), X11Window::kOpen);
			values = entry_values(
				x, attributes.colormap, display->Pixels(window->XWindow(), kWidth, kHeight));
		}
		EXPECT_EQ(values, wanted);
	}
}


// Where no frame reaches, the view colour as a pixel of the window's own
// format: by the channel formula, or the nearest grey of its colormap.
TEST_F(X11Visual, FillsTheViewColourAsAPixelOfTheWindowsFormat)
{
	const uint32 word = 0xc8285a;
	for (const int visualClass : {TrueColor, GrayScale}) {
		const int depth = visualClass == TrueColor ? 16 : 8;
		SCOPED_TRACE(depth);
		OPEN_DISPLAY(display, depth);
		Display* x = display->Get();
		XVisualInfo info;
		ASSERT_TRUE(XMatchVisualInfo(x, 0, depth, visualClass, &info));
		const std::unique_ptr<X11Window> window
			= adopt(display->Name(), display->CreateWindow(kWidth, kHeight, 0, &info), true);
		ASSERT_NE(window, nullptr);
		window->SetViewColor({0xc8, 0x28, 0x5a, 255});
		// A frame of one pixel of that colour in the corner.
		BBitmap dot(BRect(0, 0, 0, 0), B_RGB32);
		*static_cast<uint32*>(dot.Bits()) = word;
		ASSERT_TRUE(window->Present(dot, BPoint(0, 0)));
		ASSERT_EQ(window->Sync(), X11Window::kOpen);

		const std::vector<uint32_t> pixels = display->Pixels(window->XWindow(), kWidth, kHeight);
		if (visualClass == TrueColor) {
			const uint32 pixel = channel_pixel(word >> 16, info.red_mask)
				| channel_pixel(word >> 8 & 0xff, info.green_mask)
				| channel_pixel(word & 0xff, info.blue_mask);
			EXPECT_EQ(pixels, std::vector<uint32_t>(pixels.size(), pixel));
		} else {
			const Colormap colormap = attributes_of(x, window->XWindow()).colormap;
			const uint32 grey
				= nearest_grey(map_greys(x, colormap, {}), host::mean_channel(word) * 257);
			EXPECT_EQ(entry_values(x, colormap, pixels), std::vector<uint32>(pixels.size(), grey));
		}
	}
}


TEST_F(X11Visual, FewerThanSixteenGreysEndTheRunWithOneLine)
{
	OPEN_DISPLAY(display, 8);
	Display* x = display->Get();
	// What the map holds before the host comes: too few greys.
	const std::vector<unsigned long> taken = fill_colormap(x, DefaultColormap(x, 0), 0);
	const size_t greys = map_greys(x, DefaultColormap(x, 0), taken).size();
	ASSERT_LT(greys, 16u);
	const std::string tooFew
		= "only " + std::to_string(greys) + " greys could be allocated (at least 16 needed)";
	const std::string ownFailure = "display " + display->Name() + ": " + tooFew
		+ " (-install gives the window a colormap of its own)";

	std::string error;
	EXPECT_EQ(open_own(display->Name(), true, "", false, &error), nullptr);
	EXPECT_EQ(error, ownFailure);

	const Window handed = display->CreateWindow(kWidth, kHeight);
	EXPECT_EQ(adopt(display->Name(), handed, true, &error), nullptr);
	EXPECT_EQ(error, "window " + x11_window_id(handed) + ": " + tooFew);

	// The host as a whole: one line, status 1.
	const test::ProcessResult result = test::run_process(
		{test::host_binary(), "--module", ZZ_BINARY_DIR "/tests/modules/host_fake_saver"});
	EXPECT_EQ(result.exitStatus, 1);
	ASSERT_EQ(result.ErrorLines().size(), 1u) << result.err;
	EXPECT_EQ(result.err, "zidozizivaz: " + ownFailure + "\n");

	// A private colormap has all the greys it needs.
	EXPECT_NE(open_own(display->Name(), true, "", true), nullptr);
}


TEST_F(X11Visual, TheSettingsWindowShowsItsColoursWhereTheColormapHasCellsForThem)
{
	OPEN_DISPLAY(display, 8);
	Display* x = display->Get();
	const Colormap shared = DefaultColormap(x, 0);
	// The greys of the default colormap when no cell is free.
	size_t greys = 0;
	{
		X11TestDisplay filler(display->Name());
		greys = map_greys(filler.Get(), shared, fill_colormap(filler.Get(), shared, 0)).size();
	}
	ASSERT_LT(greys, 16u);
	const auto entry = [](const XColor& c) {
		return uint32(c.red >> 8) << 16 | uint32(c.green >> 8) << 8 | uint32(c.blue >> 8);
	};
	const uint32 lamp = pixel_word(host::kConfigLampColor);
	const uint32 link = pixel_word(host::kConfigLinkColor);
	struct Case
	{
		const char* what;
		// Cells of the default colormap left free; -install.
		size_t left;
		bool install;
		bool colours;
	};
	const Case cases[] = {
		{"free cells", 256, false, true},
		{"a private colormap", 0, true, true},
		// Enough for the greys, not for the colours besides.
		{"cells for the greys only", 16 - greys, false, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		X11TestDisplay filler(display->Name());
		fill_colormap(filler.Get(), shared, c.left);
		std::vector<std::string> arguments = {test::host_binary(), "--config", "--settings",
			test::home_path("colours/settings").string()};
		if (c.install)
			arguments.push_back("-install");
		test::ProcessOptions options;
		options.environment = {{"DISPLAY", display->Name()}};
		test::Process host(arguments, options);
		const Window window = display->FindWindow("ZIDoziziZivaz settings");
		ASSERT_NE(window, None) << host.Wait().err;
		const XWindowAttributes attributes = attributes_of(x, window);
		const int width = attributes.width;
		const int height = attributes.height;

		// Once the panel is put (in one piece), what each pixel's entry holds.
		std::vector<uint32_t> pixels;
		const auto guard = Clock::now() + 10s;
		while (Clock::now() < guard) {
			pixels = display->Pixels(window, width, height);
			if (std::any_of(
					pixels.begin(), pixels.end(), [&](uint32_t p) { return p != pixels[0]; }))
				break;
			usleep(10000);
		}
		std::vector<XColor> cells(pixels.size());
		for (size_t i = 0; i < pixels.size(); i++)
			cells[i].pixel = pixels[i];
		XQueryColors(x, attributes.colormap, cells.data(), int(cells.size()));
		std::set<uint32> shown;
		for (const XColor& cell : cells) {
			if (cell.red != cell.green || cell.green != cell.blue)
				shown.insert(entry(cell));
		}
		const std::set<uint32> wanted
			= c.colours ? std::set<uint32>{lamp, link} : std::set<uint32>();
		EXPECT_EQ(shown, wanted);

		display->SendDeleteWindow(window);
		const test::ProcessResult result = host.Wait();
		EXPECT_EQ(result.exitStatus, 0) << result.err;
	}
}


TEST_F(X11Visual, TheGreyRampFreesTheCellsItAllocated)
{
	OPEN_DISPLAY(display, 8);
	Display* x = display->Get();
	const Colormap colormap = DefaultColormap(x, 0);
	const size_t before = free_cells(x, colormap);
	{
		const auto ramp = host::X11GreyRamp::Allocate(x, colormap, DefaultVisual(x, 0));
		EXPECT_GE(ramp->Greys().size(), 16u);
		EXPECT_LT(free_cells(x, colormap), before);
	}
	EXPECT_EQ(free_cells(x, colormap), before);
}


TEST_F(X11Visual, ChoosesTheVisualThatVisualNamesOrWarnsAndTakesTheDefault)
{
	OPEN_DISPLAY(sixteen, 16);
	OPEN_DISPLAY(eight, 8);
	struct Case
	{
		X11TestDisplay* display;
		std::string name;
		// The chosen visual's class and depth; a warning that names this.
		int visualClass;
		int depth;
		std::string warning;
	};
	Display* x = sixteen->Get();
	XVisualInfo direct;
	ASSERT_TRUE(XMatchVisualInfo(x, 0, 16, DirectColor, &direct));
	char decimal[32];
	std::snprintf(decimal, sizeof(decimal), "%lu", direct.visualid);
	const std::string fallback = ": using the default visual";
	const Case cases[] = {
		{sixteen, "", TrueColor, 16, ""},
		{sixteen, "default", TrueColor, 16, ""},
		// The most colours: 24 bits of a 32-bit visual beat 16 bits.
		{sixteen, "best", TrueColor, 32, ""},
		{sixteen, "DirectColor", DirectColor, 16, ""},
		{sixteen, "TRUECOLOR", TrueColor, 32, ""},
		{sixteen, x11_window_id(direct.visualid), DirectColor, 16, ""},
		{sixteen, decimal, DirectColor, 16, ""},
		{sixteen, "PseudoColor", TrueColor, 16,
			"-visual PseudoColor: display " + sixteen->Name() + " has no PseudoColor visual"
				+ fallback},
		{sixteen, "0x7fffffff", TrueColor, 16,
			"-visual 0x7fffffff: display " + sixteen->Name() + " has no visual 0x7fffffff"
				+ fallback},
		{sixteen, "fancy\n", TrueColor, 16,
			"-visual fancy\\n: not default, best, a visual class or a visual id" + fallback},
		{eight, "", PseudoColor, 8, ""},
		// Of as many colours, TrueColor first.
		{eight, "best", TrueColor, 8, ""},
		{eight, "staticgray", StaticGray, 8, ""},
		{eight, "StaticColor", PseudoColor, 8,
			"-visual StaticColor: cannot draw with a StaticColor visual" + fallback},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.display->Name() + " -visual " + c.name);
		XVisualInfo chosen = {};
		std::string warning;
		std::string error;
		ASSERT_TRUE(host::choose_own_visual(c.display->Get(), 0, c.name, chosen, warning, error));
		EXPECT_EQ(chosen.c_class, c.visualClass);
		EXPECT_EQ(chosen.depth, c.depth);
		EXPECT_EQ(warning, c.warning);
	}

	// The window says it once, and takes the default visual.
	testing::internal::CaptureStderr();
	const std::unique_ptr<X11Window> window = open_own(sixteen->Name(), true, "PseudoColor");
	EXPECT_EQ(testing::internal::GetCapturedStderr(),
		"zidozizivaz: -visual PseudoColor: display " + sixteen->Name()
			+ " has no PseudoColor visual: using the default visual\n");
	ASSERT_NE(window, nullptr);
	EXPECT_EQ(attributes_of(x, window->XWindow()).visual->visualid, DefaultVisual(x, 0)->visualid);
}

} // namespace
