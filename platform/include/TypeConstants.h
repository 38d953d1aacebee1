// Type codes: four characters that name the type of a message field, the
// first character in the highest byte.
#ifndef _TYPE_CONSTANTS_H
#define _TYPE_CONSTANTS_H

enum {
	B_ANY_TYPE = 0x414E5954, // 'ANYT'
	B_BOOL_TYPE = 0x424F4F4C, // 'BOOL'
	B_FLOAT_TYPE = 0x464C4F54, // 'FLOT'
	B_INT32_TYPE = 0x4C4F4E47, // 'LONG'
	B_INT8_TYPE = 0x42595445, // 'BYTE'
	B_STRING_TYPE = 0x43535452, // 'CSTR'
};

#endif
