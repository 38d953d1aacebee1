// Whole numbers as the command line and the settings file write them.
#ifndef HOST_COMMON_INTEGER_TEXT_H
#define HOST_COMMON_INTEGER_TEXT_H

#include <charconv>
#include <string_view>
#include <system_error>


namespace host {

// Decimal: an optional minus sign and at least one digit, nothing else (no
// plus sign, no spaces); of any size.
inline bool
is_whole_number(std::string_view text)
{
	if (text.starts_with('-'))
		text.remove_prefix(1);
	return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}


// The whole text as a whole number (is_whole_number) that T holds.
template <typename T>
bool
parse_integer(std::string_view text, T& value)
{
	if (!is_whole_number(text))
		return false;
	const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
	return result == std::errc() && end == text.data() + text.size();
}

} // namespace host

#endif
