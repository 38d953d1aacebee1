// A pointer device of the test's own on a wlroots compositor
// (zwlr_virtual_pointer_v1), for the pointer's motion and buttons.
#ifndef TESTS_SUPPORT_WAYLAND_VIRTUAL_POINTER_H
#define TESTS_SUPPORT_WAYLAND_VIRTUAL_POINTER_H

#include <memory>
#include <string>


namespace test {

class VirtualPointer
{
public:
	// Connects to the compositor on `socket` and makes the device; Ok() says
	// whether that worked.
	explicit VirtualPointer(const std::string& socket);
	~VirtualPointer();

	bool Ok() const;
	// Moves the pointer by (dx, dy) in the compositor's pixels.
	void Move(double dx, double dy);
	// Presses and releases the left button.
	void Click();

	// Its Wayland objects, which the registry's listener fills in.
	struct Objects;

private:
	void _Send();

	std::unique_ptr<Objects> fObjects;
	unsigned fTime = 0;
};

} // namespace test

#endif
