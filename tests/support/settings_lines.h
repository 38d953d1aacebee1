// The lines of a settings text as its reader sees them, for checks that a
// save changes only the lines of the fields it sets.
#ifndef TESTS_SUPPORT_SETTINGS_LINES_H
#define TESTS_SUPPORT_SETTINGS_LINES_H

#include "host/common/SettingsFormat.h"

#include <Message.h>

#include <string>
#include <string_view>
#include <vector>


namespace test {

// The text's lines without their line ends (and without a byte-order mark),
// leaving out those that are a field of the name `leftOut`.
inline std::vector<std::string>
lines_without_field(std::string_view text, const char* leftOut)
{
	if (text.starts_with("\xef\xbb\xbf"))
		text.remove_prefix(3);
	std::vector<std::string> lines;
	while (!text.empty()) {
		const size_t end = text.find('\n');
		std::string line(text.substr(0, end));
		text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
		if (line.ends_with('\r'))
			line.pop_back();
		BMessage field;
		std::string error;
		type_code type;
		if (!host::parse_settings(line, field, error) || field.GetInfo(leftOut, &type) != B_OK)
			lines.push_back(std::move(line));
	}
	return lines;
}


// Parses `text`, sets the int8 field `name` to `value`, writes and parses
// again: true when that gives `value` as the field's one value and every
// other line as it was (`problem` says what went wrong otherwise).
inline bool
set_keeps_other_lines(std::string_view text, const char* name, int8 value, std::string& problem)
{
	host::SettingsDocument document;
	if (!document.Parse(text, problem))
		return false;
	BMessage fields;
	fields.AddInt8(name, value);
	if (!document.Set(fields, problem))
		return false;
	const std::string written = document.Text();
	BMessage back;
	if (!host::parse_settings(written, back, problem))
		return false;
	int8 found = 0;
	int32 count = 0;
	type_code type;
	if (back.GetInfo(name, &type, &count) != B_OK || count != 1
		|| back.FindInt8(name, &found) != B_OK || found != value) {
		problem = "the field is not the one value written";
		return false;
	}
	if (lines_without_field(written, name) != lines_without_field(text, name)) {
		problem = "another line changed";
		return false;
	}
	return true;
}

} // namespace test

#endif
