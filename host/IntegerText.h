// Whole numbers as the command line and the settings file write them.
#ifndef HOST_INTEGER_TEXT_H
#define HOST_INTEGER_TEXT_H

#include <charconv>
#include <string_view>
#include <system_error>


namespace host {

// Decimal: the whole text must be the number, an optional minus sign and at
// least one digit, no plus sign, no spaces, no overflow of T.
template <typename T>
bool
parse_integer(std::string_view text, T& value)
{
	// from_chars takes a minus sign but no plus sign and no spaces.
	const size_t digit = !text.empty() && text[0] == '-' ? 1 : 0;
	if (text.size() <= digit || text[digit] < '0' || text[digit] > '9')
		return false;
	const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
	return result == std::errc() && end == text.data() + text.size();
}

} // namespace host

#endif
