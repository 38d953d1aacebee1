// The platform's status codes by name, for messages.
#ifndef HOST_COMMON_STATUS_NAME_H
#define HOST_COMMON_STATUS_NAME_H

#include <SupportDefs.h>

#include <string>


namespace host {

// "B_OK", "B_NO_MEMORY", ...; a code without a name as its decimal number.
std::string status_name(status_t status);

} // namespace host

#endif
