// The UTF-8 decoder that the platform's text drawing and the host's settings
// file share: where well-formed ends, on both sides of every limit.
#include <gtest/gtest.h>

#include <Utf8Decoder.h>

#include <string>
#include <string_view>


using BPrivate::decode_utf8;


TEST(PlatformUtf8, TakesWellFormedSequencesUpToEachLimit)
{
	const struct
	{
		std::string_view bytes;
		uint32 code;
	} cases[] = {
		{std::string_view("\0", 1), 0x0},
		{"\x7f", 0x7f},
		{"\xc2\x80", 0x80},
		{"\xdf\xbf", 0x7ff},
		{"\xe0\xa0\x80", 0x800},
		{"\xed\x9f\xbf", 0xd7ff},
		{"\xee\x80\x80", 0xe000},
		{"\xef\xbf\xbf", 0xffff},
		{"\xf0\x90\x80\x80", 0x10000},
		{"\xf4\x8f\xbf\xbf", 0x10ffff},
	};
	for (const auto& c : cases) {
		// What follows the sequence is not read into it.
		const std::string text = std::string(c.bytes) + "\x80z";
		const BPrivate::Utf8Character character = decode_utf8(text);
		EXPECT_EQ(character.code, c.code) << std::hex << c.code;
		EXPECT_EQ(character.length, c.bytes.size()) << std::hex << c.code;
	}
}


TEST(PlatformUtf8, RefusesMalformedSequences)
{
	const std::string_view cases[] = {
		"",
		"\x80", // a continuation byte first
		"\xbf",
		"\xc0\x80", // overlong forms
		"\xc1\xbf",
		"\xe0\x9f\xbf",
		"\xf0\x8f\xbf\xbf",
		"\xed\xa0\x80", // surrogates
		"\xed\xbf\xbf",
		"\xf4\x90\x80\x80", // above U+10FFFF
		"\xf5\x80\x80\x80",
		"\xf8\x88\x80\x80\x80", // five and six bytes
		"\xfc\x84\x80\x80\x80\x80",
		"\xfe",
		"\xff",
		"\xc3", // cut short
		"\xe2\x82",
		"\xf0\x9f\x98",
		"\xc3z", // a continuation byte missing
		"\xe2\x82z",
		"\xf0\x9f\x98z",
	};
	for (const std::string_view bytes : cases) {
		const BPrivate::Utf8Character character = decode_utf8(bytes);
		EXPECT_EQ(character.length, 0u) << testing::PrintToString(std::string(bytes));
	}
}


TEST(PlatformUtf8, ReadsNothingBeyondTheText)
{
	// The whole sequence is in memory, but the text given ends inside it.
	const char bytes[] = "\xe2\x82\xac";
	EXPECT_EQ(decode_utf8(std::string_view(bytes, 2)).length, 0u);
	EXPECT_EQ(decode_utf8(std::string_view(bytes, 3)).code, 0x20acu);
}
