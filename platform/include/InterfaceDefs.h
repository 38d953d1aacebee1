// Resizing modes, view flags and other constants of views and controls.
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include <SupportDefs.h>

// How a view follows its parent when the parent is resized. A mode is four
// nibbles: what the left, top, right and bottom edge stay attached to
// (1 left, 2 top, 3 right, 4 bottom). B_FOLLOW_LEFT | B_FOLLOW_TOP is 0x1212.
enum : uint32 {
	B_FOLLOW_NONE = 0,
	B_FOLLOW_LEFT = 0x1010,
	B_FOLLOW_RIGHT = 0x3030,
	B_FOLLOW_LEFT_RIGHT = 0x1030,
	B_FOLLOW_TOP = 0x0202,
	B_FOLLOW_BOTTOM = 0x0404,
	B_FOLLOW_TOP_BOTTOM = 0x0204,
	B_FOLLOW_ALL_SIDES = B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM,
};

// View flags.
enum : uint32 {
	B_FULL_UPDATE_ON_RESIZE = 0x80000000u,
	B_WILL_DRAW = 0x20000000u,
	B_PULSE_NEEDED = 0x10000000u,
	B_NAVIGABLE_JUMP = 0x08000000u,
	B_FRAME_EVENTS = 0x04000000u,
	B_NAVIGABLE = 0x02000000u,
};

// Font properties that SetFont copies.
enum : uint32 {
	B_FONT_FAMILY_AND_STYLE = 0x0001,
	B_FONT_SIZE = 0x0002,
	B_FONT_ALL = 0x00FF,
};

// Keys as the bytes that KeyDown receives.
enum : char {
	B_BACKSPACE = 0x08,
	B_RETURN = 0x0a,
	B_ESCAPE = 0x1b,
	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,
	B_HOME = 0x01,
	B_END = 0x04,
};

// Mouse transit codes for MouseMoved.
enum : uint32 {
	B_ENTERED_VIEW = 0,
	B_INSIDE_VIEW,
	B_EXITED_VIEW,
	B_OUTSIDE_VIEW
};

extern const char* B_EMPTY_STRING;

#endif
