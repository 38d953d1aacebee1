// The text of the settings file, for a person to read and edit: one field
// value per line,
//
//     # comment
//     int8 detail 5
//     string name "a \"quoted\" \\ text"
//
// TYPE is int8, int32, bool (true or false), float or string; NAME has no
// white space. A string is in double quotes with the escapes \" \\ and \n.
// Several lines with one name are the field's values in order.
#ifndef HOST_SETTINGS_FORMAT_H
#define HOST_SETTINGS_FORMAT_H

#include <Message.h>

#include <string>
#include <string_view>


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

} // namespace host

#endif
