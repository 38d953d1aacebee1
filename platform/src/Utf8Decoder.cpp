/*
 * Decodes the first character of a text into its code point and byte length, with an empty result
 * for malformed or truncated UTF-8.
 */
#include <Utf8Decoder.h>


namespace BPrivate {

Utf8Character
decode_utf8(std::string_view text)
{
	if (text.empty())
		return {};
	const unsigned char lead = text[0];
	if (lead < 0x80)
		return {lead, 1};
	size_t length;
	uint32 code;
	uint32 smallest;
	if ((lead & 0xe0) == 0xc0) {
		length = 2;
		code = lead & 0x1f;
		smallest = 0x80;
	} else if ((lead & 0xf0) == 0xe0) {
		length = 3;
		code = lead & 0x0f;
		smallest = 0x800;
	} else if ((lead & 0xf8) == 0xf0) {
		length = 4;
		code = lead & 0x07;
		smallest = 0x10000;
	} else
		return {};
	if (text.size() < length)
		return {};
	// Six bits per byte: E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
	for (size_t i = 1; i < length; i++) {
		const unsigned char next = text[i];
		if ((next & 0xc0) != 0x80)
			return {};
		code = code << 6 | (next & 0x3f);
	}
	// Overlong forms fail here: C0 80 gives 0, below 0x80.
	if (code < smallest || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
		return {};
	return {code, length};
}

} // namespace BPrivate
