// The host's messages: control bytes from outside escaped, so that every
// message is one line.
#include <gtest/gtest.h>

#include "host/MessageLine.h"

#include <string>


TEST(HostMessageLine, ControlBytesAreEscapedSoThatAMessageStaysOneLine)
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
		{"caf\xc3\xa9", "caf\xc3\xa9"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(host::escape_control_bytes(c.text), c.escaped);
}
