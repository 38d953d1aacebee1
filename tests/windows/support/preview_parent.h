// A window of the test's own, as the screen-saver settings' preview area: a
// parent for the .scr's /p.
#ifndef TESTS_WINDOWS_SUPPORT_PREVIEW_PARENT_H
#define TESTS_WINDOWS_SUPPORT_PREVIEW_PARENT_H

#include <windows.h>


namespace test {

class PreviewParent
{
public:
	// With a client area of this size, white.
	PreviewParent(int width, int height);
	~PreviewParent() { Destroy(); }

	PreviewParent(const PreviewParent&) = delete;
	PreviewParent& operator=(const PreviewParent&) = delete;

	HWND Window() const { return fWindow; }
	void Resize(int width, int height);
	// The client area's top-left corner on the screen.
	POINT Origin() const;
	void Destroy();

private:
	HWND fWindow = nullptr;
};

} // namespace test

#endif
