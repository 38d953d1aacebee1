// The display's DPI on Xvfb servers: from an -xrm line, from the server's
// resources, from the screen's millimetres; and the targets' DPI and the own
// window's default size that follow from it.
// GoogleTest first: Xlib's macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "host/x11/X11Dpi.h"
#include "host/x11/X11Output.h"
#include "tests/support/x11_display_fixture.h"
#include "tests/support/x11_private_server.h"

#include <cstring>
#include <optional>
#include <string>

#include <X11/Xatom.h>


namespace {

using host::X11Placement;


// The server's RESOURCE_MANAGER for one test (as xrdb sets it), the old one
// put back after it.
class ScopedServerResources
{
public:
	ScopedServerResources(Display* display, const char* resources) : fDisplay(display)
	{
		fRoot = DefaultRootWindow(display);
		fAtom = XInternAtom(display, "RESOURCE_MANAGER", False);
		Atom type = None;
		int format = 0;
		unsigned long count = 0;
		unsigned long after = 0;
		unsigned char* data = nullptr;
		if (XGetWindowProperty(display, fRoot, fAtom, 0, 1 << 20, False, XA_STRING, &type, &format,
				&count, &after, &data)
				== Success
			&& type == XA_STRING && data != nullptr)
			fOld = std::string(reinterpret_cast<const char*>(data), count);
		if (data != nullptr)
			XFree(data);
		_Set(resources);
	}

	~ScopedServerResources() { _Set(fOld ? fOld->c_str() : nullptr); }

private:
	void _Set(const char* resources)
	{
		if (resources == nullptr)
			XDeleteProperty(fDisplay, fRoot, fAtom);
		else {
			XChangeProperty(fDisplay, fRoot, fAtom, XA_STRING, 8, PropModeReplace,
				reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
		}
		XSync(fDisplay, False);
	}

	Display* fDisplay;
	Window fRoot = None;
	Atom fAtom = None;
	std::optional<std::string> fOld;
};


// A connection of the code's own, which reads the resources as they are now.
double
dpi_of(const std::string& name, const std::vector<std::string>& lines = {})
{
	Display* display = XOpenDisplay(name.c_str());
	if (display == nullptr) {
		ADD_FAILURE() << "cannot open " << name;
		return 0;
	}
	const double dpi = host::display_dpi(display, lines);
	XCloseDisplay(display);
	return dpi;
}


// An own window with no size given, on the display that DISPLAY names.
std::unique_ptr<host::X11Output>
open_own_window(const std::vector<std::string>& lines = {})
{
	X11Placement placement;
	placement.display.resources = lines;
	std::string error;
	auto target = host::X11Output::Open(placement, error);
	EXPECT_NE(target, nullptr) << error;
	return target;
}

} // namespace


class X11DisplayDpi : public X11DisplayFixture
{
};


TEST_F(X11DisplayDpi, AnXrmLineSetsTheDpiOverTheServersResources)
{
	// The fixture's server runs at 96 DPI by its millimetres.
	EXPECT_EQ(dpi_of(fDisplay.Name()), 96);
	EXPECT_EQ(dpi_of(fDisplay.Name(), {"Xft.dpi: 192"}), 192);

	const ScopedServerResources resources(fDisplay.Get(), "Xft.antialias:\t1\nXft.dpi:\t144\n");
	EXPECT_EQ(dpi_of(fDisplay.Name()), 144);
	EXPECT_EQ(dpi_of(fDisplay.Name(), {"Xft.dpi: 192"}), 192);
	// A value that is no positive number leaves it to the millimetres.
	EXPECT_EQ(dpi_of(fDisplay.Name(), {"Xft.dpi: 0"}), 96);
}


TEST_F(X11DisplayDpi, TheOwnWindowTakesItsDefaultSizeAndItsTextFromTheDpi)
{
	{
		const auto target = open_own_window({"Xft.dpi: 192"});
		ASSERT_NE(target, nullptr);
		EXPECT_EQ(target->Dpi(), 192);
		EXPECT_EQ(target->Width(), 2048);
		EXPECT_EQ(target->Height(), 1536);
	}
	{
		// The server's own resource, and a given size that is used as it is.
		const ScopedServerResources resources(fDisplay.Get(), "Xft.dpi: 120\n");
		X11Placement placement;
		placement.size = host::FrameSize{300, 200};
		std::string error;
		const auto target = host::X11Output::Open(placement, error);
		ASSERT_NE(target, nullptr) << error;
		EXPECT_EQ(target->Dpi(), 120);
		EXPECT_EQ(target->Width(), 300);
		EXPECT_EQ(target->Height(), 200);
	}
	{
		// A window the host was handed has the display's DPI too.
		const Window window = fDisplay.CreateWindow(40, 30);
		X11Placement placement;
		placement.kind = X11Placement::kWindowId;
		placement.windowId = window;
		placement.display.resources = {"Xft.dpi: 240"};
		std::string error;
		const auto target = host::X11Output::Open(placement, error);
		ASSERT_NE(target, nullptr) << error;
		EXPECT_EQ(target->Dpi(), 240);
		fDisplay.Destroy(window);
	}
}


TEST_F(X11DisplayDpi, WithoutXftDpiTheScreensMillimetresGiveIt)
{
	// Xvfb's -dpi sets the screen's millimetres; its screen is 320x240.
	X11PrivateServer server({"-dpi", "192"});
	ASSERT_FALSE(server.Name().empty()) << "Xvfb did not start";
	// Whole millimetres, 42 x 32, give 193.5 and 190.5 across and down.
	EXPECT_EQ(dpi_of(server.Name()), 192);
	EXPECT_EQ(dpi_of(server.Name(), {"Xft.dpi: 96"}), 96);

	X11TestDisplay display(server.Name());
	ASSERT_TRUE(display.IsOpen());
	const auto target = open_own_window();
	ASSERT_NE(target, nullptr);
	EXPECT_EQ(target->Dpi(), 192);
	// 2048x1536 would not fit: nine tenths of the screen, still 4:3.
	EXPECT_EQ(target->Width(), 288);
	EXPECT_EQ(target->Height(), 216);
}
