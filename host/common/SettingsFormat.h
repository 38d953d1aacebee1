// The text of the settings file, for a person to read and edit: one field
// value per line,
//
//     # comment
//     int8 detail 5
//     string name "a \"quoted\" \\ text"
//
// TYPE is int8, int32, bool (true or false), float or string; NAME has no
// white space. A string is in double quotes with the escapes \" \\ and \n.
// Several lines with one name are the field's values in order. A UTF-8
// byte-order mark at the start is skipped.
#ifndef HOST_COMMON_SETTINGS_FORMAT_H
#define HOST_COMMON_SETTINGS_FORMAT_H

#include <Message.h>

#include <string>
#include <string_view>
#include <vector>


namespace host {

// Reads the whole text into `into` (which is emptied first). On the first
// line that does not parse, or on text that is not UTF-8 (binary), returns
// false, leaves `into` empty and says in `error` where and why ("line 3:
// ..."). Takes any bytes; never reads outside `text`.
bool parse_settings(std::string_view text, BMessage& into, std::string& error);

// The text for a message. Fails (with `error`) for a field that cannot be
// written as a line: a name that is empty or has white space or control
// characters, or a string with bytes that are not UTF-8.
bool format_settings(const BMessage& message, std::string& text, std::string& error);

// Whether two states of a saver are the same: the same fields, with the same
// values in the same order. A settings panel closed on the state that it
// opened with saves nothing.
bool same_settings(const BMessage& a, const BMessage& b);


// A settings file as its lines, so that a save changes only the lines of the
// fields it sets: comments, blank lines, other fields, line ends and the
// byte-order mark stay byte for byte as the person wrote them.
class SettingsDocument
{
public:
	// Takes the lines of `text`. A line that does not parse is left out (and
	// all of a text that is not UTF-8); then returns false with `error` as
	// parse_settings gives it, since such a file is refused as a whole.
	bool Parse(std::string_view text, std::string& error);

	// The fields of the lines, in their order.
	BMessage Fields() const;

	// Gives every field of `fields` its values: the name's lines take them in
	// order (a line whose value stays is kept as it was), lines left over go,
	// further values follow the name's last line or the end. Lines of other
	// names are not touched. False with `error` (see format_settings) for a
	// field that cannot be written; the document is then as it was.
	bool Set(const BMessage& fields, std::string& error);

	std::string Text() const;

private:
	struct Line
	{
		// Without its line end; a comment or blank line has no name.
		std::string text;
		std::string end;
		std::string name;
	};

	bool fByteOrderMark = false;
	std::vector<Line> fLines;
};

} // namespace host

#endif
