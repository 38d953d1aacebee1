// The X server of the X11 tests (the Xvfb of the fixture), and windows that a
// test makes there and reads back.
#ifndef TESTS_SUPPORT_X11_TEST_DISPLAY_H
#define TESTS_SUPPORT_X11_TEST_DISPLAY_H

#include <cstdint>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>


// ":N" from the file named by ZZ_DISPLAY_FILE; empty when there is none.
std::string x11_test_display_name();

// A window's id as XScreenSaver hands it over: "0x" and hex digits.
std::string x11_window_id(Window window);


// The test's own connection. The constructor also sets DISPLAY, so that the
// code under test (and a host started as a child) finds the same server.
class X11TestDisplay
{
public:
	X11TestDisplay();
	// Another server's display (which DISPLAY then names).
	explicit X11TestDisplay(const std::string& name);
	~X11TestDisplay();

	X11TestDisplay(const X11TestDisplay&) = delete;
	X11TestDisplay& operator=(const X11TestDisplay&) = delete;

	bool IsOpen() const { return fDisplay != nullptr; }
	const std::string& Name() const { return fName; }
	Display* Get() const { return fDisplay; }

	// A mapped top-level window at (0, 0), with its own visual when one is
	// given (and then a colormap of its own). Returns once it is mapped.
	Window CreateWindow(
		int width, int height, unsigned long background = 0, const XVisualInfo* visual = nullptr);
	// The same with a visual of this depth and class; None when the screen
	// has none.
	Window CreateWindowOfVisual(int width, int height, int depth, int visualClass);
	void Destroy(Window window);

	// Resizes (moves) the window and returns once the server has done it.
	void Resize(Window window, int width, int height);
	void Move(Window window, int x, int y);

	// The pixel values of a window, row by row.
	std::vector<uint32_t> Pixels(Window window, int width, int height);

	// A key press (and release) sent to the window, as a window manager or
	// XTest would deliver it.
	void SendKey(Window window, unsigned long keysym);
	// The window manager's close box: WM_DELETE_WINDOW.
	void SendDeleteWindow(Window window);

	// The top-level window with this WM_NAME, once it is there (None when it
	// has not come within a guard of 30 s).
	Window FindWindow(const std::string& name);

	// A property of type UTF8_STRING or STRING as text; empty when missing.
	std::string TextProperty(Window window, const char* name);
	// The atoms of a property of type ATOM.
	std::vector<Atom> AtomProperty(Window window, const char* name);
	// The values of a property of type CARDINAL and format 32.
	std::vector<unsigned long> CardinalProperty(Window window, const char* name);

private:
	std::vector<unsigned long> _Property32(Window window, const char* name, Atom type);

	std::string fName;
	Display* fDisplay = nullptr;
	std::vector<Colormap> fColormaps;
};


#endif
