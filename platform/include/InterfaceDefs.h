// Constants of the interface kit that are not tied to one class: the keys.
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include <SupportDefs.h>

// Keys as the bytes that KeyDown receives.
enum {
	B_HOME = 0x01,
	B_END = 0x04,
	B_BACKSPACE = 0x08,
	B_RETURN = 0x0a,
	B_ESCAPE = 0x1b,
	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,
};

#endif
