// The DPI from the X resources, without a server, and the own window's size
// that follows from a DPI.
#include <gtest/gtest.h>

#include "host/x11/X11Dpi.h"

#include <optional>
#include <string>
#include <vector>


namespace {

struct ResourceCase
{
	const char* name;
	const char* server;
	std::vector<std::string> lines;
	std::optional<double> dpi;
};


struct SizeCase
{
	double dpi;
	int screenWidth;
	int screenHeight;
	host::FrameSize size;
};

} // namespace


TEST(HostX11DpiResources, XftDpiComesFromTheServerWithTheXrmLinesMergedOverIt)
{
	const ResourceCase cases[] = {
		{"nothing", nullptr, {}, std::nullopt},
		{"empty", "", {}, std::nullopt},
		{"server", "Xft.antialias:\t1\nXft.dpi:\t192\n", {}, 192},
		{"server class", "Xft.Dpi: 120\n", {}, 120},
		{"server wildcard", "*dpi: 144\n", {}, 144},
		{"fraction and blanks", "Xft.dpi:   96.5  \n", {}, 96.5},
		{"xrm alone", nullptr, {"Xft.dpi: 192"}, 192},
		{"xrm over server", "Xft.dpi: 96\n", {"Xft.dpi: 192"}, 192},
		{"later xrm wins", "Xft.dpi: 96\n", {"Xft.dpi: 120", "Xft.dpi: 144"}, 144},
		{"other xrm keeps server", "Xft.dpi: 120\n", {"Xft.hinting: 1"}, 120},
		{"other program", "XTerm.dpi: 200\n", {}, std::nullopt},
		{"zero", "Xft.dpi: 0\n", {}, std::nullopt},
		{"negative", nullptr, {"Xft.dpi: -96"}, std::nullopt},
		{"not a number", "Xft.dpi: high\n", {}, std::nullopt},
		{"trailing text", "Xft.dpi: 96dpi\n", {}, std::nullopt},
		{"infinite", "Xft.dpi: inf\n", {}, std::nullopt},
		{"nan", "Xft.dpi: nan\n", {}, std::nullopt},
		{"beyond double", "Xft.dpi: 1e400\n", {}, std::nullopt},
		{"empty value", "Xft.dpi:\n", {}, std::nullopt},
		{"broken line", "Xft.dpi 192\n", {"no colon here"}, std::nullopt},
	};
	for (const ResourceCase& c : cases)
		EXPECT_EQ(host::xft_dpi(c.server, c.lines), c.dpi) << c.name;
}


TEST(HostX11DpiResources, TheOwnWindowsDefaultSizeFollowsTheDpiWithinNineTenthsOfTheScreen)
{
	const SizeCase cases[] = {
		{96, 3840, 2160, {1024, 768}},
		{192, 3840, 2160, {2048, 1536}},
		{144, 3840, 2160, {1536, 1152}},
		{72, 1920, 1080, {768, 576}},
		// Too high for the screen: 9/10 of its height, still 4:3.
		{192, 2560, 1440, {1728, 1296}},
		{96, 1024, 768, {921, 691}},
		// Too wide: 9/10 of its width.
		{96, 800, 1200, {720, 540}},
		{96, 320, 240, {288, 216}},
		{96, 1, 1, {1, 1}},
		{1e300, 1920, 1200, {1440, 1080}},
		{0, 1920, 1080, {1, 1}},
	};
	for (const SizeCase& c : cases) {
		const host::FrameSize size
			= host::default_window_size(c.dpi, c.screenWidth, c.screenHeight);
		EXPECT_EQ(size.width, c.size.width)
			<< c.dpi << " " << c.screenWidth << "x" << c.screenHeight;
		EXPECT_EQ(size.height, c.size.height)
			<< c.dpi << " " << c.screenWidth << "x" << c.screenHeight;
	}
}
