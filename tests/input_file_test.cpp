#include <gtest/gtest.h>

#include "input/RVFile.h"
#include "tests/support/test_files.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>


namespace {

// Sends what a stream writes into a string while it lives.
class Capture
{
public:
	explicit Capture(std::ostream& stream) : fStream(stream), fOld(stream.rdbuf(fBuffer.rdbuf())) {}

	~Capture() { fStream.rdbuf(fOld); }

	std::string Text() const { return fBuffer.str(); }

private:
	std::ostream& fStream;
	std::stringstream fBuffer;
	std::streambuf* fOld;
};


class InputFile : public testing::Test
{
protected:
	void SetUp() override { ASSERT_FALSE(fFolder.Path().empty()); }

	std::string Write(const std::string& content)
	{
		const std::string path = (fFolder.Path() / ("numbers" + std::to_string(fCount++))).string();
		test::write_file(path, content);
		return path;
	}

	std::string Missing() const { return (fFolder.Path() / "missing").string(); }

	test::ScratchFolder fFolder{"zidozizivaz-input"};
	int fCount = 0;
};


std::string
printed_by(const std::string& path)
{
	Capture out(std::cout);
	PrintFile(path.c_str());
	return out.Text();
}

} // namespace


TEST_F(InputFile, ReaderReturnsZeroForeverAfterTheLastNumber)
{
	// With a final line end the read after 2 finds no token and meets the end;
	// without it, reading 2 meets the end and the next read returns at once.
	const struct
	{
		const char* content;
		std::vector<bool> eofAfter;
	} cases[] = {
		{"1 2\n", {false, false, true, true}},
		{"1 2", {false, true, true, true}},
	};
	const int expected[] = {1, 2, 0, 0};
	for (const auto& c : cases) {
		RVFile reader(Write(c.content).c_str());
		EXPECT_TRUE(reader.valid);
		for (int i = 0; i < 4; i++) {
			EXPECT_EQ(reader.ReadInt(), expected[i]) << c.content << " read " << i;
			EXPECT_EQ(reader.stream->eof(), c.eofAfter[i]) << c.content << " read " << i;
		}
	}
}


TEST_F(InputFile, ReaderTakesTokensAsIntegersOrNumbers)
{
	RVFile integers(Write("  12x5\t\n-7\r\n").c_str());
	EXPECT_EQ(integers.ReadInt(), 12);
	EXPECT_STREQ(integers.token, "12x5");
	EXPECT_EQ(integers.ReadInt(), -7);
	EXPECT_STREQ(integers.token, "-7");
	EXPECT_EQ(integers.ReadInt(), 0);
	EXPECT_STREQ(integers.token, "");

	RVFile numbers(Write("12.5 -abc 1.5e+03").c_str());
	EXPECT_EQ(std::bit_cast<uint32_t>(numbers.ReadFloat()), std::bit_cast<uint32_t>(12.5f));
	EXPECT_EQ(std::bit_cast<uint32_t>(numbers.ReadFloat()), std::bit_cast<uint32_t>(-0.0f));
	EXPECT_EQ(std::bit_cast<uint32_t>(numbers.ReadFloat()), std::bit_cast<uint32_t>(0.0015f));
	EXPECT_TRUE(numbers.stream->eof());
	EXPECT_EQ(numbers.ReadFloat(), 0.0f);
}


TEST_F(InputFile, MissingFileIsReportedOnceAndReadsAsZeros)
{
	const std::string path = Missing();
	{
		Capture err(std::cerr);
		RVFile reader(path.c_str());
		EXPECT_EQ(err.Text(), "file invalid \nMake sure \"" + path + "\" exists.\n\b\b\b\b");
		EXPECT_FALSE(reader.valid);
		ASSERT_NE(reader.stream, nullptr);
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(reader.ReadInt(), 0);
			EXPECT_EQ(reader.ReadFloat(), 0.0f);
			EXPECT_STREQ(reader.token, "");
		}
		// The end of a file that never opened is never met.
		EXPECT_FALSE(reader.stream->eof());
	}

	Capture err(std::cerr);
	EXPECT_EQ(printed_by(path), "");
	EXPECT_EQ(err.Text(), "file invalid \nMake sure \"" + path + "\" exists.\n");
}


TEST_F(InputFile, PrintFileWritesEveryTokenAsANumberOnALine)
{
	const struct
	{
		const char* content;
		const char* printed;
	} cases[] = {
		{"12.5 -3\n", "12.5\n-3\n0\n"},
		{"7", "7\n"},
		{"", "0\n"},
		{"\n\n", "0\n"},
		{"-abc", "-0\n"},
		{"1234567 0.1 1.5e-03", "1.23457e+06\n0.1\n0.0015\n"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(printed_by(Write(c.content)), c.printed) << "content \"" << c.content << "\"";
}


TEST_F(InputFile, TooLongTokenIsCutAndStillCountsAsOneNumber)
{
	// Lengths around the 79 characters the token buffer holds.
	for (const size_t length : {79, 80, 81, 200}) {
		const std::string digits(length, '1');
		const std::string path = Write(digits + " 7");
		const std::string kept(79 < length ? 79 : length, '1');

		RVFile reader(path.c_str());
		EXPECT_EQ(reader.ReadInt(), StrToInt(kept.c_str())) << length;
		EXPECT_EQ(reader.token, kept) << length;
		EXPECT_TRUE(reader.valid) << length;
		EXPECT_EQ(reader.ReadInt(), 7) << length;
		EXPECT_TRUE(reader.stream->eof()) << length;

		// 79 digits are beyond a float's range.
		EXPECT_EQ(printed_by(path), "inf\n7\n") << length;
	}

	// Cut at the very end of the file, the read still meets the end.
	RVFile last(Write(std::string(200, '2')).c_str());
	last.ReadFloat();
	EXPECT_EQ(strlen(last.token), 79u);
	EXPECT_TRUE(last.stream->eof());
}
