// The settings-file parser on arbitrary bytes: it either refuses the text as
// a whole (an empty message and one line saying where) or reads a message
// that writes back as a settings file and reads again as the same message;
// and a save's change of one field in such a text reads back as that change,
// every other line as it was.
#include "host/common/SettingsFormat.h"
#include "tests/support/settings_lines.h"

#include <Message.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>


namespace {

// Every field of both messages, value by value; floats bit for bit, except
// that a NaN only has to stay a NaN (the text keeps no payload).
bool
same_messages(const BMessage& a, const BMessage& b)
{
	if (a.CountNames(B_ANY_TYPE) != b.CountNames(B_ANY_TYPE))
		return false;
	for (int32 index = 0;; index++) {
		char* name;
		type_code type;
		int32 count;
		if (a.GetInfo(B_ANY_TYPE, index, &name, &type, &count) != B_OK)
			return true;
		type_code otherType;
		int32 otherCount;
		if (b.GetInfo(name, &otherType, &otherCount) != B_OK || otherType != type
			|| otherCount != count)
			return false;
		for (int32 i = 0; i < count; i++) {
			bool same = false;
			if (type == B_INT8_TYPE) {
				int8 x = 0, y = 1;
				same = a.FindInt8(name, i, &x) == B_OK && b.FindInt8(name, i, &y) == B_OK && x == y;
			} else if (type == B_INT32_TYPE) {
				int32 x = 0, y = 1;
				same = a.FindInt32(name, i, &x) == B_OK && b.FindInt32(name, i, &y) == B_OK
					&& x == y;
			} else if (type == B_BOOL_TYPE) {
				bool x = false, y = true;
				same = a.FindBool(name, i, &x) == B_OK && b.FindBool(name, i, &y) == B_OK && x == y;
			} else if (type == B_FLOAT_TYPE) {
				float x = 0, y = 1;
				same = a.FindFloat(name, i, &x) == B_OK && b.FindFloat(name, i, &y) == B_OK
					&& (std::isnan(x) ? std::isnan(y)
									  : std::bit_cast<uint32>(x) == std::bit_cast<uint32>(y));
			} else if (type == B_STRING_TYPE) {
				const char* x = nullptr;
				const char* y = nullptr;
				same = a.FindString(name, i, &x) == B_OK && b.FindString(name, i, &y) == B_OK
					&& std::strcmp(x, y) == 0;
			}
			if (!same)
				return false;
		}
	}
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// The store reads at most 64 KiB and one byte more; the parser takes
	// whatever it is given, so longer inputs are fine as well.
	const std::string_view text(reinterpret_cast<const char*>(data), size);

	BMessage message;
	// Left over from an earlier use, to show that the parser empties it.
	message.AddInt8("stale", 1);
	std::string error;
	if (!host::parse_settings(text, message, error)) {
		// Refused as a whole: nothing read, and one line that says where.
		if (!message.IsEmpty() || error.empty() || error.find('\n') != std::string::npos)
			std::abort();
		if (error != "not a text file" && error.compare(0, 5, "line ") != 0)
			std::abort();
		return 0;
	}
	if (!error.empty())
		std::abort();

	// What was read can be written and reads back the same.
	std::string written;
	if (!host::format_settings(message, written, error))
		std::abort();
	BMessage again;
	if (!host::parse_settings(written, again, error) || !same_messages(message, again))
		std::abort();
	std::string rewritten;
	if (!host::format_settings(again, rewritten, error) || rewritten != written)
		std::abort();

	if (!test::set_keeps_other_lines(text, "detail", int8(1 + size % 10), error))
		std::abort();
	return 0;
}
