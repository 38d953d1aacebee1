#include "input/RVFile.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <istream>
#include <limits>
#include <locale>
#include <string>


static_assert(sizeof(int) == 4, "the number text functions compute in 32-bit integers");
static_assert(std::numeric_limits<double>::is_iec559, "quotients must follow IEEE 754");

static const size_t kTokenSize = 80;


static bool
IsDigit(char c)
{
	return static_cast<unsigned char>(c - '0') <= 9;
}


// Character codes are taken as unsigned bytes, so that a stray byte gives the
// same exponent on every machine whatever the signedness of char.
static uint32_t
Code(char c)
{
	return static_cast<unsigned char>(c);
}


// Reads the next whitespace-separated token into a buffer of kTokenSize
// characters. A longer token is cut to what fits and its rest is skipped, so
// that one token of the file is always one token read. The token is empty when
// nothing was left but whitespace or the stream had already failed.
//
// A read error marks the stream bad, as the stream's own input functions do,
// and loses the token it cut short: the file buffer reports the error by
// throwing, and nothing here may throw.
static void
ReadToken(std::istream& in, char* token)
{
	size_t length = 0;
	// Skips the leading whitespace; meeting the end sets end-of-file and
	// failure, a read error bad.
	const std::istream::sentry sentry(in);
	if (sentry) {
		const auto& ctype = std::use_facet<std::ctype<char>>(in.getloc());
		std::streambuf* buffer = in.rdbuf();
		try {
			for (int next = buffer->sgetc();; next = buffer->snextc()) {
				if (std::char_traits<char>::eq_int_type(next, std::char_traits<char>::eof())) {
					in.setstate(std::ios::eofbit);
					break;
				}
				const char c = std::char_traits<char>::to_char_type(next);
				if (ctype.is(std::ctype_base::space, c))
					break;
				if (length < kTokenSize - 1)
					token[length++] = c;
			}
		} catch (...) {
			length = 0;
			in.setstate(std::ios::badbit);
		}
	}
	token[length] = '\0';
}


static void
ReportMissing(const char* name, const char* tail)
{
	std::cerr << "file invalid \nMake sure \"" << name << "\" exists.\n" << tail;
}


float
StrToFloat(const char* text)
{
	double m = 0;
	// Decimal places; unsigned so that weird exponent digits wrap instead of overflowing.
	uint32_t k = 0;
	bool negative = false;
	size_t i = 0;

	if (text[0] == '\0')
		return 0;
	if (text[0] == '-') {
		negative = true;
		i = 1;
	}
	if (!IsDigit(text[i]))
		return negative ? -0.0f : 0.0f;

	bool fraction = false;
	while (text[i] != '\0') {
		if (IsDigit(text[i])) {
			m = m * 10 + (text[i] - '0');
			if (fraction)
				k++;
			i++;
		} else if (!fraction && text[i] == '.') {
			fraction = true;
			i++;
		} else {
			// An exponent: a marker, a sign that is never looked at and two digits,
			// always moving the point to the left. One cut short by the end of
			// the text is ignored.
			if (text[i + 1] == '\0' || text[i + 2] == '\0' || text[i + 3] == '\0')
				break;
			k += 10 * (Code(text[i + 2]) - Code('0')) + (Code(text[i + 3]) - Code('0'));
			i += 4;
		}
	}

	if (negative)
		m = m * (-1);
	const int divisor = pow(10, static_cast<int>(k));
	// 10^k wraps to 0 from k = 32 on; give the IEEE quotient without dividing by 0.
	if (divisor == 0) {
		return m == 0
			? std::numeric_limits<float>::quiet_NaN()
			: std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(m));
	}
	return static_cast<float>(m / divisor);
}


int
StrToInt(const char* text)
{
	bool negative = false;
	size_t i = 0;
	if (text[0] == '-') {
		negative = true;
		i = 1;
	}

	// Unsigned, so that a result outside int32 wraps instead of overflowing.
	uint32_t v = 0;
	for (; IsDigit(text[i]); i++)
		v = v * 10 + static_cast<uint32_t>(text[i] - '0');
	return static_cast<int>(negative ? 0 - v : v);
}


int
pow(int base, int exponent)
{
	// Square and multiply: the same wrapped product as multiplying exponent
	// times, without taking that many steps for a huge exponent.
	uint32_t r = 1;
	uint32_t factor = static_cast<uint32_t>(base);
	for (uint32_t e = exponent > 0 ? static_cast<uint32_t>(exponent) : 0; e != 0; e >>= 1) {
		if (e & 1)
			r *= factor;
		factor *= factor;
	}
	return static_cast<int>(r);
}


bool
Dot(char c)
{
	return c == '.';
}


bool
Digit(char c)
{
	return IsDigit(c);
}


void
PrintFile(const char* name)
{
	std::ifstream file(name);
	if (file.fail()) {
		ReportMissing(name, "");
		return;
	}

	char token[kTokenSize];
	while (!file.eof()) {
		ReadToken(file, token);
		// A file that cannot be read (a directory, a failing disk) never
		// reaches its end: the error ends it.
		if (file.bad())
			break;
		std::cout << static_cast<double>(StrToFloat(token)) << std::endl;
	}
}


RVFile::RVFile(const char* name) : token{}, valid(true), stream(new std::ifstream(name))
{
	if (stream->fail()) {
		ReportMissing(name, "\b\b\b\b");
		valid = false;
	}
}


RVFile::~RVFile()
{
	delete stream;
}


int
RVFile::ReadInt()
{
	if (stream->eof())
		return 0;
	ReadToken(*stream, token);
	return StrToInt(token);
}


float
RVFile::ReadFloat()
{
	if (stream->eof())
		return 0;
	ReadToken(*stream, token);
	return StrToFloat(token);
}
