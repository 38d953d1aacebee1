// The host's one-line messages: every string from outside (an option's
// value, a path, an environment variable, a display's name) shown with its
// control bytes and invisible characters escaped, so that a message is
// always one line and reads as it is.
#ifndef HOST_COMMON_MESSAGE_LINE_H
#define HOST_COMMON_MESSAGE_LINE_H

#include <cstdio>
#include <string>
#include <string_view>


namespace host {

// The text with each control byte (below 0x20, and 0x7f) written as \xNN,
// a newline as \n; and the bytes of C1 controls, Unicode format characters
// (bidirectional controls, zero-width characters), line and paragraph
// separators and of what is not UTF-8 each as \xNN as well.
std::string escape_control_bytes(std::string_view text);

// "zidozizivaz: TEXT" and a newline on the stream, the text escaped.
void print_line(std::FILE* stream, std::string_view text);

} // namespace host

#endif
