#include "host/wayland/WaylandKeyboard.h"

#include "host/posix/FileDescriptor.h"

#include <sys/mman.h>

#include <wayland-client-protocol.h>


namespace host {

namespace {

// wl_keyboard's key codes are evdev's; xkbcommon's are X11's, 8 more.
constexpr uint32_t kEvdevToXkb = 8;

} // namespace


WaylandKeyboard::WaylandKeyboard() : fContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
}


void
WaylandKeyboard::SetKeymap(uint32_t format, int fd, uint32_t size)
{
	const FileDescriptor owned(fd);
	fState.reset();
	fKeymap.reset();
	if (fContext == nullptr || format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 || size == 0)
		return;
	void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, owned.Get(), 0);
	if (text == MAP_FAILED)
		return;
	// The text ends in a NUL byte within `size`.
	fKeymap.reset(xkb_keymap_new_from_string(fContext.get(), static_cast<const char*>(text),
		XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
	munmap(text, size);
	if (fKeymap != nullptr)
		fState.reset(xkb_state_new(fKeymap.get()));
}


void
WaylandKeyboard::SetModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group)
{
	if (fState != nullptr)
		xkb_state_update_mask(fState.get(), depressed, latched, locked, 0, 0, group);
}


xkb_keysym_t
WaylandKeyboard::Symbol(uint32_t key) const
{
	if (fState == nullptr)
		return XKB_KEY_NoSymbol;
	return xkb_state_key_get_one_sym(fState.get(), key + kEvdevToXkb);
}

} // namespace host
