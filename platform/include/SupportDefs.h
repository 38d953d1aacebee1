// Basic types and status codes of the platform.
#ifndef _SUPPORT_DEFS_H
#define _SUPPORT_DEFS_H

#include <Errors.h>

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

// Result of an operation: B_OK, or one of the negative error codes of Errors.h.
typedef int32 status_t;
// Microseconds, as the screen-saver tick size is given.
typedef int64 bigtime_t;
// Four-character code that names the type of a message field.
typedef uint32 type_code;

// The platform's empty string, for names and labels that have none.
extern const char* B_EMPTY_STRING;

#endif
