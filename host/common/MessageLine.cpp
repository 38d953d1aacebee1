#include "host/common/MessageLine.h"

#include <Utf8Decoder.h>


namespace host {

namespace {

// Characters that a terminal does not show as themselves: C1 controls,
// Unicode's format characters (bidirectional embeddings, overrides and
// isolates, zero-width ones, tags; general category Cf) and the line and
// paragraph separators. A bidirectional control would show the rest of a
// line reversed.
bool
is_invisible(uint32 c)
{
	static constexpr struct
	{
		uint32 first;
		uint32 last;
	} kRanges[] = {
		{0x80, 0x9f},
		{0xad, 0xad},
		{0x600, 0x605},
		{0x61c, 0x61c},
		{0x6dd, 0x6dd},
		{0x70f, 0x70f},
		{0x890, 0x891},
		{0x8e2, 0x8e2},
		{0x180e, 0x180e},
		{0x200b, 0x200f},
		{0x2028, 0x202e},
		{0x2060, 0x2064},
		{0x2066, 0x206f},
		{0xfeff, 0xfeff},
		{0xfff9, 0xfffb},
		{0x110bd, 0x110bd},
		{0x110cd, 0x110cd},
		{0x13430, 0x1343f},
		{0x1bca0, 0x1bca3},
		{0x1d173, 0x1d17a},
		{0xe0001, 0xe0001},
		{0xe0020, 0xe007f},
	};
	for (const auto& range : kRanges) {
		if (c >= range.first && c <= range.last)
			return true;
	}
	return false;
}


void
append_escaped(std::string& escaped, std::string_view bytes)
{
	static constexpr char kHex[] = "0123456789abcdef";
	for (const char c : bytes) {
		const auto byte = static_cast<unsigned char>(c);
		escaped += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
	}
}

} // namespace


std::string
escape_control_bytes(std::string_view text)
{
	std::string escaped;
	escaped.reserve(text.size());
	while (!text.empty()) {
		const BPrivate::Utf8Character character = BPrivate::decode_utf8(text);
		// A byte that starts no well-formed sequence stands for itself.
		const size_t length = character.length == 0 ? 1 : character.length;
		const uint32 c = character.length == 0 ? 0xfffd : character.code;
		if (c == '\n')
			escaped += "\\n";
		else if (c < 0x20 || c == 0x7f || character.length == 0 || is_invisible(c))
			append_escaped(escaped, text.substr(0, length));
		else
			escaped.append(text.substr(0, length));
		text.remove_prefix(length);
	}
	return escaped;
}


void
print_line(std::FILE* stream, std::string_view text)
{
	std::fprintf(stream, "zidozizivaz: %s\n", escape_control_bytes(text).c_str());
}

} // namespace host
