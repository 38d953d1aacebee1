// Text between the platform's UTF-8 and Windows' UTF-16, for the platform's
// and the host's Windows parts.
#ifndef _WINDOWS_TEXT_H
#define _WINDOWS_TEXT_H

#ifndef ZZ_PLATFORM_PRIVATE
#error "for the host, the tests and the platform library only: not part of the platform's API"
#endif

#include <string>
#include <string_view>

#include <windows.h>

namespace BPrivate {

// UTF-8 as UTF-16; a byte that is not UTF-8 becomes U+FFFD.
inline std::wstring
wide_text(std::string_view text)
{
	if (text.empty())
		return {};
	const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
	std::wstring wide(size_t(length > 0 ? length : 0), L'\0');
	if (length > 0)
		MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
	return wide;
}


// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
inline std::string
utf8_text(std::wstring_view text)
{
	if (text.empty())
		return {};
	const int length = WideCharToMultiByte(
		CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
	std::string utf8(size_t(length > 0 ? length : 0), '\0');
	if (length > 0) {
		WideCharToMultiByte(
			CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), length, nullptr, nullptr);
	}
	return utf8;
}

} // namespace BPrivate

#endif
