// PrintFile on arbitrary files, its output caught instead of printed: it
// prints exactly the lines that the reader's numbers give, read to the end.
#include "input/RVFile.h"
#include "tests/fuzz/FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static FuzzFile file;
	const char* name = file.Write(data, size);

	std::ostringstream printed;
	std::streambuf* standardOutput = std::cout.rdbuf(printed.rdbuf());
	PrintFile(name);
	std::cout.rdbuf(standardOutput);

	std::ostringstream expected;
	RVFile reader(name);
	while (!reader.stream->eof())
		expected << static_cast<double>(reader.ReadFloat()) << '\n';
	if (printed.str() != expected.str())
		std::abort();
	return 0;
}
