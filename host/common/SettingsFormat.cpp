#include "host/common/SettingsFormat.h"

#include "host/common/IntegerText.h"

#include <Utf8Decoder.h>

#include <algorithm>
#include <charconv>
#include <cstdio>


namespace host {

namespace {

constexpr const char* kTypeNames[] = {"int8", "int32", "bool", "float", "string"};
constexpr type_code kTypeCodes[]
	= {B_INT8_TYPE, B_INT32_TYPE, B_BOOL_TYPE, B_FLOAT_TYPE, B_STRING_TYPE};
constexpr std::string_view kByteOrderMark = "\xef\xbb\xbf";


bool
is_blank(char c)
{
	return c == ' ' || c == '\t';
}


std::string_view
trim(std::string_view text)
{
	while (!text.empty() && is_blank(text.front()))
		text.remove_prefix(1);
	while (!text.empty() && (is_blank(text.back()) || text.back() == '\r'))
		text.remove_suffix(1);
	return text;
}


// Well-formed UTF-8 and no NUL or other C0 control character except tab
// and line ends: what a person's text editor writes.
bool
is_text(std::string_view text)
{
	while (!text.empty()) {
		const BPrivate::Utf8Character character = BPrivate::decode_utf8(text);
		const uint32 c = character.code;
		if (character.length == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f)
			return false;
		text.remove_prefix(character.length);
	}
	return true;
}


bool
valid_name(std::string_view name)
{
	if (name.empty())
		return false;
	for (const char c : name) {
		if (is_blank(c) || (unsigned char)c < 0x20 || c == 0x7f)
			return false;
	}
	return is_text(name);
}


bool
parse_float(std::string_view text, float& value)
{
	if (text.empty() || text[0] == '+')
		return false;
	const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value);
	return result == std::errc() && end == text.data() + text.size();
}


// The quoted text of a string value, with its escapes.
bool
parse_string(std::string_view text, std::string& value)
{
	if (text.size() < 2 || text.front() != '"' || text.back() != '"')
		return false;
	text = text.substr(1, text.size() - 2);
	value.clear();
	for (size_t i = 0; i < text.size(); i++) {
		const char c = text[i];
		if (c == '"')
			return false;
		if (c != '\\') {
			value += c;
			continue;
		}
		if (++i == text.size())
			return false;
		switch (text[i]) {
			case '"':
			case '\\':
				value += text[i];
				break;
			case 'n':
				value += '\n';
				break;
			default:
				return false;
		}
	}
	return true;
}


// One line that is not blank and not a comment, with its field's name in
// `name`; `problem` says what is wrong.
bool
parse_line(std::string_view line, BMessage& into, std::string& name, std::string& problem)
{
	const size_t typeEnd = line.find_first_of(" \t");
	const std::string_view type = line.substr(0, typeEnd);
	std::string_view rest
		= typeEnd == std::string_view::npos ? std::string_view() : trim(line.substr(typeEnd));
	const size_t nameEnd = rest.find_first_of(" \t");
	name = rest.substr(0, nameEnd);
	const std::string_view value
		= nameEnd == std::string_view::npos ? std::string_view() : trim(rest.substr(nameEnd));
	if (name.empty() || value.empty()) {
		problem = "expected TYPE NAME VALUE";
		return false;
	}
	// A carriage return or another control character inside the name would
	// make a field that no settings file can hold.
	if (!valid_name(name)) {
		problem = "the field name has a control character";
		return false;
	}

	status_t status = B_ERROR;
	bool parsed = false;
	if (type == "int8") {
		int8 number;
		if ((parsed = parse_integer(value, number)))
			status = into.AddInt8(name.c_str(), number);
	} else if (type == "int32") {
		int32 number;
		if ((parsed = parse_integer(value, number)))
			status = into.AddInt32(name.c_str(), number);
	} else if (type == "bool") {
		if ((parsed = value == "true" || value == "false"))
			status = into.AddBool(name.c_str(), value == "true");
	} else if (type == "float") {
		float number;
		if ((parsed = parse_float(value, number)))
			status = into.AddFloat(name.c_str(), number);
	} else if (type == "string") {
		std::string text;
		if ((parsed = parse_string(value, text)))
			status = into.AddString(name.c_str(), text.c_str());
	} else {
		problem = "unknown type '" + std::string(type) + "'";
		return false;
	}
	if (!parsed) {
		problem = "'" + std::string(value) + "' is not a valid " + std::string(type) + " value";
		return false;
	}
	if (status != B_OK) {
		problem = "'" + name + "' was given before with another type";
		return false;
	}
	return true;
}


std::string
quote(std::string_view text)
{
	std::string quoted = "\"";
	for (const char c : text) {
		if (c == '"' || c == '\\')
			quoted += '\\';
		if (c == '\n') {
			quoted += "\\n";
			continue;
		}
		quoted += c;
	}
	return quoted + '"';
}


// The lines of one field of the message, one for each value, without line
// ends.
bool
field_lines(
	const BMessage& message, int32 index, std::vector<std::string>& lines, std::string& error)
{
	char* name;
	type_code type;
	int32 count;
	if (message.GetInfo(B_ANY_TYPE, index, &name, &type, &count) != B_OK)
		return false;
	if (!valid_name(name)) {
		error = "the field name '" + std::string(name) + "' cannot be written";
		return false;
	}
	const char* typeName = nullptr;
	for (size_t t = 0; t < std::size(kTypeCodes); t++) {
		if (kTypeCodes[t] == type)
			typeName = kTypeNames[t];
	}
	if (typeName == nullptr) {
		error = "the field '" + std::string(name) + "' has a type that cannot be written";
		return false;
	}
	lines.clear();
	for (int32 i = 0; i < count; i++) {
		std::string value;
		if (type == B_INT8_TYPE) {
			int8 number = 0;
			message.FindInt8(name, i, &number);
			value = std::to_string(number);
		} else if (type == B_INT32_TYPE) {
			int32 number = 0;
			message.FindInt32(name, i, &number);
			value = std::to_string(number);
		} else if (type == B_BOOL_TYPE) {
			bool flag = false;
			message.FindBool(name, i, &flag);
			value = flag ? "true" : "false";
		} else if (type == B_FLOAT_TYPE) {
			float number = 0;
			message.FindFloat(name, i, &number);
			// Nine significant digits identify every float exactly.
			char digits[32];
			std::snprintf(digits, sizeof digits, "%.9g", double(number));
			value = digits;
		} else {
			const char* string = "";
			message.FindString(name, i, &string);
			if (!is_text(string)) {
				error = "the string '" + std::string(name) + "' is not UTF-8 text";
				return false;
			}
			value = quote(string);
		}
		lines.push_back(std::string(typeName) + " " + name + " " + value);
	}
	return true;
}


// The line as format_settings writes its value, to tell a changed value
// from another spelling of the same one.
std::string
canonical_line(std::string_view line)
{
	BMessage field;
	std::string name;
	std::string problem;
	std::vector<std::string> lines;
	if (!parse_line(trim(line), field, name, problem) || !field_lines(field, 0, lines, problem))
		return {};
	return lines.front();
}

} // namespace


bool
parse_settings(std::string_view text, BMessage& into, std::string& error)
{
	SettingsDocument document;
	const bool parsed = document.Parse(text, error);
	into = parsed ? document.Fields() : BMessage();
	return parsed;
}


bool
format_settings(const BMessage& message, std::string& text, std::string& error)
{
	text.clear();
	std::vector<std::string> lines;
	for (int32 index = 0; index < message.CountNames(B_ANY_TYPE); index++) {
		if (!field_lines(message, index, lines, error))
			return false;
		for (const std::string& line : lines)
			text += line + "\n";
	}
	return true;
}


bool
same_settings(const BMessage& a, const BMessage& b)
{
	std::string aText;
	std::string bText;
	std::string ignored;
	return format_settings(a, aText, ignored) && format_settings(b, bText, ignored)
		&& aText == bText;
}


bool
SettingsDocument::Parse(std::string_view text, std::string& error)
{
	fLines.clear();
	fByteOrderMark = text.starts_with(kByteOrderMark);
	if (fByteOrderMark)
		text.remove_prefix(kByteOrderMark.size());
	if (!is_text(text)) {
		error = "not a text file";
		return false;
	}
	BMessage fields;
	bool whole = true;
	for (int lineNumber = 1; !text.empty(); lineNumber++) {
		const size_t end = text.find('\n');
		Line line;
		line.text = text.substr(0, end);
		line.end.assign(end == std::string_view::npos ? 0 : 1, '\n');
		text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
		if (line.text.ends_with('\r')) {
			line.text.pop_back();
			line.end.insert(line.end.begin(), '\r');
		}
		const std::string_view content = trim(line.text);
		std::string problem;
		if (!content.empty() && content[0] != '#'
			&& !parse_line(content, fields, line.name, problem)) {
			if (whole)
				error = "line " + std::to_string(lineNumber) + ": " + problem;
			whole = false;
			continue;
		}
		fLines.push_back(std::move(line));
	}
	return whole;
}


BMessage
SettingsDocument::Fields() const
{
	BMessage fields;
	std::string name;
	std::string problem;
	for (const Line& line : fLines) {
		if (!line.name.empty())
			parse_line(trim(line.text), fields, name, problem);
	}
	return fields;
}


bool
SettingsDocument::Set(const BMessage& fields, std::string& error)
{
	std::vector<Line> lines = fLines;
	std::vector<std::string> values;
	for (int32 index = 0; index < fields.CountNames(B_ANY_TYPE); index++) {
		if (!field_lines(fields, index, values, error))
			return false;
		char* name;
		type_code type;
		fields.GetInfo(B_ANY_TYPE, index, &name, &type);
		std::vector<size_t> at;
		for (size_t i = 0; i < lines.size(); i++) {
			if (lines[i].name == name)
				at.push_back(i);
		}
		for (size_t k = 0; k < std::min(at.size(), values.size()); k++) {
			if (canonical_line(lines[at[k]].text) != values[k])
				lines[at[k]].text = values[k];
		}
		for (size_t k = at.size(); k-- > values.size();)
			lines.erase(lines.begin() + ptrdiff_t(at[k]));
		if (values.size() > at.size()) {
			size_t position = at.empty() ? lines.size() : at.back() + 1;
			// New lines end as the document's lines do, and start on a line
			// of their own: a last line without a line feed (none, or a bare
			// carriage return) would take them in.
			std::string end = "\n";
			for (size_t i = position; i-- > 0;) {
				if (lines[i].end.ends_with('\n')) {
					end = lines[i].end;
					break;
				}
			}
			if (position > 0 && !lines[position - 1].end.ends_with('\n'))
				lines[position - 1].end += lines[position - 1].end.empty() ? end : "\n";
			for (size_t k = at.size(); k < values.size(); k++)
				lines.insert(lines.begin() + ptrdiff_t(position++), Line{values[k], end, name});
		}
	}
	fLines = std::move(lines);
	return true;
}


std::string
SettingsDocument::Text() const
{
	std::string text(fByteOrderMark ? kByteOrderMark : std::string_view());
	for (const Line& line : fLines)
		text += line.text + line.end;
	return text;
}

} // namespace host
