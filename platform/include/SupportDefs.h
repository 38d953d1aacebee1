// Basic types and status codes of the platform.
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <cstdint>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;
typedef unsigned char uchar;

// Result of an operation: B_OK, or one of the negative error codes below.
typedef int32 status_t;
// Microseconds, as the screen-saver tick size is given.
typedef int64 bigtime_t;
// Four-character code that names the type of a message field.
typedef uint32 type_code;

enum : status_t {
	B_OK = 0,
	B_ERROR = -1,
	// General errors start at the smallest 32-bit value.
	B_NO_MEMORY = INT32_MIN,
	B_BAD_VALUE = INT32_MIN + 5,
	B_BAD_TYPE = INT32_MIN + 7,
	B_NAME_NOT_FOUND = INT32_MIN + 11,
	B_BAD_INDEX = INT32_MIN + 12,
	B_ENTRY_NOT_FOUND = INT32_MIN + 0x6003,
	B_LAUNCH_FAILED = INT32_MIN + 0x3006
};

#endif
