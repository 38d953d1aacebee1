#include "host/common/StatusName.h"


namespace host {

std::string
status_name(status_t status)
{
	struct Name
	{
		status_t status;
		const char* name;
	};
	static constexpr Name kNames[] = {
		{B_OK, "B_OK"},
		{B_ERROR, "B_ERROR"},
		{B_NO_MEMORY, "B_NO_MEMORY"},
		{B_IO_ERROR, "B_IO_ERROR"},
		{B_PERMISSION_DENIED, "B_PERMISSION_DENIED"},
		{B_BAD_INDEX, "B_BAD_INDEX"},
		{B_BAD_TYPE, "B_BAD_TYPE"},
		{B_BAD_VALUE, "B_BAD_VALUE"},
		{B_MISMATCHED_VALUES, "B_MISMATCHED_VALUES"},
		{B_NAME_NOT_FOUND, "B_NAME_NOT_FOUND"},
		{B_NAME_IN_USE, "B_NAME_IN_USE"},
		{B_TIMED_OUT, "B_TIMED_OUT"},
		{B_INTERRUPTED, "B_INTERRUPTED"},
		{B_WOULD_BLOCK, "B_WOULD_BLOCK"},
		{B_CANCELED, "B_CANCELED"},
		{B_NO_INIT, "B_NO_INIT"},
		{B_BUSY, "B_BUSY"},
		{B_NOT_ALLOWED, "B_NOT_ALLOWED"},
		{B_LAUNCH_FAILED, "B_LAUNCH_FAILED"},
		{B_ENTRY_NOT_FOUND, "B_ENTRY_NOT_FOUND"},
	};
	for (const Name& entry : kNames) {
		if (entry.status == status)
			return entry.name;
	}
	return std::to_string(status);
}

} // namespace host
