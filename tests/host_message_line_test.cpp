// The host's messages: control bytes from outside escaped, so that every
// message is one line.
#include <gtest/gtest.h>

#include "host/common/MessageLine.h"

#include <string>


TEST(HostMessageLine, ControlBytesAndInvisibleCharactersAreEscapedSoThatAMessageReadsAsItIs)
{
	const struct
	{
		std::string text;
		const char* escaped;
	} cases[] = {
		{"plain /path:0.0", "plain /path:0.0"},
		{"a\nb", "a\\nb"},
		{"\t\r\x1b[2J", "\\x09\\x0d\\x1b[2J"},
		{std::string("nul\0end", 7), "nul\\x00end"},
		{"del\x7f", "del\\x7f"},
		// UTF-8 stays as it is.
		{"caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80"},
		// What a terminal does not show as itself: a right-to-left override
		// would show the rest reversed.
		{"detail \xe2\x80\xae"
		 "3",
			"detail \\xe2\\x80\\xae3"},
		{"\xe2\x80\xaa\xe2\x80\xad\xe2\x81\xa6\xe2\x81\xa9",
			"\\xe2\\x80\\xaa\\xe2\\x80\\xad\\xe2\\x81\\xa6\\xe2\\x81\\xa9"},
		{"zero\xe2\x80\x8bwidth\xef\xbb\xbf", "zero\\xe2\\x80\\x8bwidth\\xef\\xbb\\xbf"},
		{"c1 \xc2\x9b"
		 "2J",
			"c1 \\xc2\\x9b2J"},
		{"line\xe2\x80\xa8sep", "line\\xe2\\x80\\xa8sep"},
		{"tag\xf3\xa0\x81\x81", "tag\\xf3\\xa0\\x81\\x81"},
		{"not UTF-8 \xff\xc3", "not UTF-8 \\xff\\xc3"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(host::escape_control_bytes(c.text), c.escaped);
}
