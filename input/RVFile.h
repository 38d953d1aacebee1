// Decimal number text in the system's own narrow format, and a reader that
// takes such numbers one by one from a file of whitespace-separated tokens.
// Fixed by design: the names, texts and odd behaviour below are the module's
// defined interface, pinned by tests; see "Fixed by design" in README.md.
#ifndef INPUT_RVFILE_H
#define INPUT_RVFILE_H

#include <iosfwd>

// The text is never changed; it is taken as const so that literals can be passed.
float StrToFloat(const char* text);
int StrToInt(const char* text);
// base to the power exponent, 1 for an exponent <= 0; wraps like 32-bit
// two's complement when the result leaves int32.
int pow(int base, int exponent);
bool Dot(char c);
bool Digit(char c);
// Prints every token of the file as a number, one per line, on standard output.
void PrintFile(const char* name);

class RVFile
{
public:
	RVFile(const char* name);
	// Closes and releases the stream.
	~RVFile();

	RVFile(const RVFile&) = delete;
	RVFile& operator=(const RVFile&) = delete;

	// The next token's value; 0 once the end of the file has been met.
	int ReadInt();
	float ReadFloat();

	// The last token read; a longer token in the file is cut to 79 characters.
	char token[80];
	bool valid;
	std::ifstream* stream;
};

#endif
