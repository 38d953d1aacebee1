/*
 * Copies text byte by byte, escaping control bytes, so print_line adds the only real newline.
 */
#include "host/MessageLine.h"


namespace host {

std::string
escape_control_bytes(std::string_view text)
{
	std::string escaped;
	escaped.reserve(text.size());
	for (const char c : text) {
		// Unsigned, so that UTF-8 bytes from 0x80 up count as printable even where char is signed.
		const auto byte = static_cast<unsigned char>(c);
		if (byte >= 0x20 && byte != 0x7f) {
			escaped += c;
			continue;
		}
		if (c == '\n') {
			escaped += "\\n";
			continue;
		}
		static constexpr char kHex[] = "0123456789abcdef";
		// High digit first: byte 0x1b becomes \x1b.
		escaped += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
	}
	return escaped;
}


void
print_line(std::FILE* stream, std::string_view text)
{
	std::fprintf(stream, "zidozizivaz: %s\n", escape_control_bytes(text).c_str());
}

} // namespace host
