// StrToFloat and StrToInt on arbitrary bytes: the copy ends right after its
// zero byte, so AddressSanitizer catches any read past the end of the text.
#include "input/RVFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::unique_ptr<char[]> text(new char[size + 1]);
	std::memcpy(text.get(), data, size);
	text[size] = '\0';

	const float number = StrToFloat(text.get());
	const int integer = StrToInt(text.get());

	// Text that does not start with a digit (after a minus) is zero for both.
	const size_t start = text[0] == '-' ? 1 : 0;
	if (!Digit(text[start]) && (number != 0 || integer != 0))
		std::abort();
	// A plain integer within int32 reads the same both ways.
	if (size > 0 && size <= 7 && std::strspn(text.get() + start, "0123456789") == size - start
		&& number != static_cast<float>(integer))
		std::abort();
	return 0;
}
