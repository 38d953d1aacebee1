// The number-file reader on arbitrary files: every read stays within the token
// buffer, and the end of the file is met after at most one read per token.
#include "input/RVFile.h"
#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static FuzzFile file;
	RVFile reader(file.Write(data, size));
	if (!reader.valid)
		std::abort();

	// Every read but the last takes a token of at least one byte and the
	// whitespace after it, so more reads than bytes plus one mean a hang.
	size_t reads = 0;
	while (!reader.stream->eof()) {
		if (++reads > size + 1)
			std::abort();
		// Alternate the two reads; they share the token reading.
		if (reads % 2 != 0)
			reader.ReadInt();
		else
			reader.ReadFloat();
		if (std::strlen(reader.token) > 79 || !reader.valid)
			std::abort();
	}
	if (reader.ReadInt() != 0 || reader.ReadFloat() != 0)
		std::abort();
	return 0;
}
