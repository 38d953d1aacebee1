// Decoding UTF-8, shared by the platform's text drawing and the host's text
// files, so that both take the same bytes for well-formed.
#ifndef _UTF8_DECODER_H
#define _UTF8_DECODER_H

#ifndef ZZ_PLATFORM_PRIVATE
#error "for the host, the tests and the platform library only: not part of the platform's API"
#endif

#include <SupportDefs.h>

#include <string_view>


namespace BPrivate {

// The character that a text starts with.
struct Utf8Character
{
	uint32 code = 0;
	// Its bytes in the text; 0 when the text is empty or does not start
	// with a well-formed sequence.
	size_t length = 0;
};

// Decodes the sequence at the start of `text` when it is well-formed: no
// overlong form, no surrogate, at most U+10FFFF, not cut short. Reads
// nothing outside `text`.
Utf8Character decode_utf8(std::string_view text);

} // namespace BPrivate

#endif
