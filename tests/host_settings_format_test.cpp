// The settings file's text: what it reads, what it refuses as a whole, that
// what it writes reads back bit for bit, and that setting a field in any
// readable text changes only that field's lines.
#include <gtest/gtest.h>

#include "host/common/SettingsFormat.h"
#include "tests/support/settings_lines.h"

#include <Message.h>

#include <bit>
#include <limits>
#include <random>
#include <string>


TEST(HostSettingsFormat, ReadsEveryTypeCommentsAndBlankLines)
{
	// A tab separates like a space, and a carriage return before a line's
	// end belongs to the line end (files from other systems).
	const std::string text = "# saved by zidozizivaz\n"
							 "\n"
							 "int8\tdetail 5\r\n"
							 "  int32\tcount   -2147483648  \n"
							 "bool on true\n"
							 "bool off false\n"
							 "float scale 0.100000001\n"
							 "string title \"a \\\"quoted\\\" \\\\ text\"\r\n"
							 "   # indented comment\n"
							 "int8 detail -128";
	BMessage message;
	std::string error;
	ASSERT_TRUE(host::parse_settings(text, message, error)) << error;

	int8 detail;
	int32 count;
	bool on;
	bool off;
	float scale;
	const char* title;
	EXPECT_EQ(message.FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 5);
	EXPECT_EQ(message.FindInt8("detail", 1, &detail), B_OK);
	EXPECT_EQ(detail, -128);
	EXPECT_EQ(message.FindInt32("count", &count), B_OK);
	EXPECT_EQ(count, std::numeric_limits<int32>::min());
	EXPECT_EQ(message.FindBool("on", &on), B_OK);
	EXPECT_TRUE(on);
	EXPECT_EQ(message.FindBool("off", &off), B_OK);
	EXPECT_FALSE(off);
	EXPECT_EQ(message.FindFloat("scale", &scale), B_OK);
	EXPECT_EQ(std::bit_cast<uint32>(scale), std::bit_cast<uint32>(0.100000001f));
	EXPECT_EQ(message.FindString("title", &title), B_OK);
	EXPECT_STREQ(title, "a \"quoted\" \\ text");
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 6);
}


TEST(HostSettingsFormat, RejectsEveryBadLineAndNamesIt)
{
	const struct
	{
		const char* text;
		const char* where;
	} cases[] = {
		{"int8 detail 128\n", "line 1"},
		{"int8 detail -129\n", "line 1"},
		{"int8 detail 5x\n", "line 1"},
		{"int8 detail x\n", "line 1"},
		{"int8 detail +5\n", "line 1"},
		{"int8 detail 0x5\n", "line 1"},
		{"int8 detail\n", "line 1"},
		{"int8\n", "line 1"},
		{"# fine\nint32 n 2147483648\n", "line 2"},
		{"int16 n 1\n", "line 1"},
		{"bool b yes\n", "line 1"},
		{"bool b 1\n", "line 1"},
		{"float f 1.5.\n", "line 1"},
		{"float f \n", "line 1"},
		{"float f 1e99\n", "line 1"},
		{"string s unquoted\n", "line 1"},
		{"string s \"open\n", "line 1"},
		{"string s \"in\"side\"\n", "line 1"},
		{"string s \"bad \\q escape\"\n", "line 1"},
		{"string s \"ends in \\\"\n", "line 1"},
		{"\n\nint8 n 1\nint32 n 1\n", "line 4"},
		{"detail 5\n", "line 1"},
		// A carriage return inside a name (the one control character besides
		// tab and line end that the text may hold) made a field that parsed
		// but could not be written back.
		{"int8 det$ildeta\r  4", "line 1"},
		{"int8 de\rtail 5\n", "line 1"},
		{"string \rname \"text\"\n", "line 1"},
	};
	for (const auto& c : cases) {
		BMessage message;
		message.AddInt8("left over", 1);
		std::string error;
		EXPECT_FALSE(host::parse_settings(c.text, message, error)) << c.text;
		EXPECT_TRUE(message.IsEmpty()) << c.text;
		EXPECT_EQ(error.rfind(std::string(c.where) + ": ", 0), 0u) << c.text << " -> " << error;
	}
}


TEST(HostSettingsFormat, RejectsBinaryAndBadUtf8)
{
	const std::string cases[] = {
		std::string("int8 detail 5\n\0\n", 16), "int8 detail 5\n\x01\n", "string s \"\xff\"\n",
		"string s \"\xc0\xaf\"\n", // overlong '/'
		"string s \"\xed\xa0\x80\"\n", // a surrogate
		"string s \"\xe2\x82\"\n", // cut short
	};
	for (const std::string& text : cases) {
		BMessage message;
		std::string error;
		EXPECT_FALSE(host::parse_settings(text, message, error));
		EXPECT_TRUE(message.IsEmpty());
	}
	BMessage message;
	std::string error;
	EXPECT_TRUE(
		host::parse_settings("string s \"d\xc3\xa9j\xc3\xa0 \xe2\x82\xac\"\n", message, error))
		<< error;
}


TEST(HostSettingsFormat, RoundTripIsBitExact)
{
	const float floats[] = {0.1f, 1.00000012f, -3.7252903e-08f, 16777217.0f, 1e-45f,
		std::numeric_limits<float>::max(), std::numeric_limits<float>::min(), -0.0f,
		std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
		3.14159274f};
	BMessage message;
	for (const float value : floats)
		message.AddFloat("f", value);
	message.AddInt8("detail", -128);
	message.AddInt8("detail", 127);
	message.AddInt32("n", std::numeric_limits<int32>::min());
	message.AddInt32("n", std::numeric_limits<int32>::max());
	message.AddBool("b", true);
	message.AddBool("b", false);
	message.AddString("s", "");
	message.AddString("s", "quote \" backslash \\ newline \n tab \t end\\");
	message.AddString("s", "#not a comment");

	std::string text;
	std::string error;
	ASSERT_TRUE(host::format_settings(message, text, error)) << error;
	BMessage back;
	ASSERT_TRUE(host::parse_settings(text, back, error)) << error << "\n" << text;

	std::string again;
	ASSERT_TRUE(host::format_settings(back, again, error));
	EXPECT_EQ(again, text);
	for (size_t i = 0; i < std::size(floats); i++) {
		float value;
		ASSERT_EQ(back.FindFloat("f", int32(i), &value), B_OK);
		EXPECT_EQ(std::bit_cast<uint32>(value), std::bit_cast<uint32>(floats[i])) << i;
	}
	const char* string;
	ASSERT_EQ(back.FindString("s", 1, &string), B_OK);
	EXPECT_STREQ(string, "quote \" backslash \\ newline \n tab \t end\\");
	EXPECT_NE(text.find("int8 detail 127\n"), std::string::npos) << text;
	EXPECT_NE(text.find("float f 0.100000001\n"), std::string::npos) << text;
}


TEST(HostSettingsFormat, RefusesFieldsThatCannotBeLines)
{
	const char* names[] = {"two words", "tab\tname", "line\nbreak", ""};
	for (const char* name : names) {
		BMessage message;
		message.AddInt8(name, 1);
		std::string text;
		std::string error;
		EXPECT_FALSE(host::format_settings(message, text, error)) << name;
		EXPECT_FALSE(error.empty());
	}
	BMessage message;
	message.AddString("s", "\xff");
	std::string text;
	std::string error;
	EXPECT_FALSE(host::format_settings(message, text, error));
}


namespace {

// The document's text after it is given `fields`.
std::string
set_in(const std::string& text, const BMessage& fields)
{
	host::SettingsDocument document;
	std::string error;
	document.Parse(text, error);
	EXPECT_TRUE(document.Set(fields, error)) << error;
	return document.Text();
}

} // namespace


TEST(HostSettingsFormat, SettingAFieldChangesOnlyItsLines)
{
	BMessage detail7;
	detail7.AddInt8("detail", 7);
	BMessage twoDetails;
	twoDetails.AddInt8("detail", 1);
	twoDetails.AddInt8("detail", 2);
	const struct
	{
		const char* what;
		std::string text;
		const BMessage& fields;
		std::string expected;
	} cases[] = {
		{"in place, among comments and other fields",
			"# mine\n\n  int8\tdetail 5  \r\nstring other \"x\"\n# end", detail7,
			"# mine\n\nint8 detail 7\r\nstring other \"x\"\n# end"},
		{"the same value in another spelling stays", "int8 detail 007 \n", detail7,
			"int8 detail 007 \n"},
		{"another type is replaced", "int32 detail 5\n", detail7, "int8 detail 7\n"},
		{"appended after a last line without an end", "# only a comment", detail7,
			"# only a comment\nint8 detail 7\n"},
		{"appended after a last line in the document's line end", "# a\r\n# b", detail7,
			"# a\r\n# b\r\nint8 detail 7\r\n"},
		{"appended after a last bare carriage return", "# my settings\r", detail7,
			"# my settings\r\nint8 detail 7\n"},
		{"appended to nothing", "", detail7, "int8 detail 7\n"},
		{"the byte-order mark stays", "\xef\xbb\xbfint8 detail 5\n# x\n", detail7,
			"\xef\xbb\xbfint8 detail 7\n# x\n"},
		{"a further value follows the last, in its line end", "int8 detail 5\r\n# after\r\n",
			twoDetails, "int8 detail 1\r\nint8 detail 2\r\n# after\r\n"},
		{"a value left over goes", "int8 detail 1\n#\nint8 detail 2\nint8 detail 3\n", detail7,
			"int8 detail 7\n#\n"},
		{"a refused line is left out", "# a\nint8 detail five\nbool on true\n", detail7,
			"# a\nbool on true\nint8 detail 7\n"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(set_in(c.text, c.fields), c.expected) << c.what;
}


TEST(HostSettingsFormat, ADocumentKeepsWhatItCannotReadOutAndSaysWhere)
{
	host::SettingsDocument document;
	std::string error;
	EXPECT_FALSE(document.Parse("# c\nint8 detail x\nint8 detail 3\nbool b maybe\n", error));
	EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
	int8 detail = 0;
	EXPECT_EQ(document.Fields().FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 3);
	EXPECT_EQ(document.Text(), "# c\nint8 detail 3\n");

	// The byte-order mark is not part of the first line.
	BMessage message;
	ASSERT_TRUE(host::parse_settings("\xef\xbb\xbfint8 detail 4\n", message, error)) << error;
	EXPECT_EQ(message.FindInt8("detail", &detail), B_OK);
	EXPECT_EQ(detail, 4);

	// A field that cannot be written leaves the document as it was.
	ASSERT_TRUE(document.Parse("int8 detail 3\n", error));
	BMessage bad;
	bad.AddInt8("detail", 9);
	bad.AddInt8("two words", 1);
	EXPECT_FALSE(document.Set(bad, error));
	EXPECT_EQ(document.Text(), "int8 detail 3\n");
}


namespace {

// A random settings text that the reader accepts: comments (with tabs,
// quotes, UTF-8 and bare carriage returns), blank lines and fields of every
// type, spaced in any way, some of them named detail, with LF or CRLF line
// ends, the last one of any kind (none, LF, CRLF, a bare CR), perhaps a
// byte-order mark.
std::string
random_document(std::mt19937& random)
{
	auto pick = [&](auto const& choices) { return choices[random() % std::size(choices)]; };
	const char* const spaces[] = {" ", "  ", "\t", " \t"};
	const char* const pieces[] = {"a", " ", "\t", "\"", "\\", "#", "\r", "\xc3\xa9", "detail"};
	auto words = [&] {
		std::string text;
		for (unsigned n = random() % 4; n > 0; n--)
			text += pick(pieces);
		return text;
	};
	// One type per name, as the reader asks.
	const char* const names[] = {"detail", "other", "x\xc3\xa9"};
	const char* types[std::size(names)];
	const char* const typeNames[] = {"int8", "int32", "bool", "float", "string"};
	for (const char*& type : types)
		type = pick(typeNames);

	std::string text = random() % 4 == 0 ? "\xef\xbb\xbf" : "";
	const unsigned count = random() % 6;
	for (unsigned i = 0; i < count; i++) {
		const unsigned kind = random() % 3;
		std::string line;
		if (kind == 0)
			line = std::string(random() % 2 ? "" : pick(spaces)) + "#" + words();
		else if (kind == 1)
			line = random() % 2 ? "" : pick(spaces);
		else {
			const size_t n = random() % std::size(names);
			const std::string type = types[n];
			std::string value;
			if (type == "int8" || type == "int32")
				value = std::to_string(int(random() % 256) - 128);
			else if (type == "bool")
				value = random() % 2 ? "true" : "false";
			else if (type == "float")
				value = std::to_string(float(random() % 1000) / 8);
			else
				value = "\"a \\\" \\\\ \\n\"";
			line = (random() % 4 == 0 ? pick(spaces) : "") + type + pick(spaces) + names[n]
				+ pick(spaces) + value + (random() % 4 == 0 ? pick(spaces) : "");
		}
		const char* const ends[] = {"\n", "\r\n"};
		const char* const lastEnds[] = {"", "\n", "\r\n", "\r"};
		text += line + (i + 1 < count ? pick(ends) : pick(lastEnds));
	}
	return text;
}

} // namespace


TEST(HostSettingsFormat, SettingTheDetailOfAnyReadableDocumentKeepsEveryOtherLine)
{
	std::mt19937 random(20260115);
	for (int i = 0; i < 100000; i++) {
		const std::string text = random_document(random);
		const int8 detail = int8(1 + random() % 10);
		std::string problem;
		ASSERT_TRUE(test::set_keeps_other_lines(text, "detail", detail, problem))
			<< problem << " in " << testing::PrintToString(text);
	}
}
