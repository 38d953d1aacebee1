// The keys of a wl_keyboard as key symbols, through the keymap that the
// compositor sends (xkbcommon).
#ifndef HOST_WAYLAND_WAYLAND_KEYBOARD_H
#define HOST_WAYLAND_WAYLAND_KEYBOARD_H

#include "host/wayland/WaylandObject.h"

#include <cstdint>

#include <xkbcommon/xkbcommon.h>


namespace host {

class WaylandKeyboard
{
public:
	WaylandKeyboard();

	// wl_keyboard.keymap: takes over `fd`; a keymap that cannot be read
	// leaves the keys without symbols.
	void SetKeymap(uint32_t format, int fd, uint32_t size);
	// wl_keyboard.modifiers.
	void SetModifiers(uint32_t depressed, uint32_t latched, uint32_t locked, uint32_t group);
	// The symbol of the key with this wl_keyboard key code; XKB_KEY_NoSymbol
	// without a keymap.
	xkb_keysym_t Symbol(uint32_t key) const;

private:
	WaylandObject<xkb_context, xkb_context_unref> fContext;
	WaylandObject<xkb_keymap, xkb_keymap_unref> fKeymap;
	WaylandObject<xkb_state, xkb_state_unref> fState;
};

} // namespace host

#endif
