// Where the .scr's lines go. Windows' screen-saver settings start it without
// a console, where a line on standard error would go nowhere: it goes to
// standard error when the program has one (a console, a file or a pipe),
// else to the console of the program that started it, else an error goes
// into a message box.
#ifndef HOST_WINDOWS_ERROR_REPORT_H
#define HOST_WINDOWS_ERROR_REPORT_H

#include <string_view>


namespace host {

// "ZIDoziziZivaz: TEXT", its control bytes escaped (escape_control_bytes).
void report_error(std::string_view text);

// The same for a line that stops nothing: nowhere when there is no console.
void report_warning(std::string_view text);

} // namespace host

#endif
