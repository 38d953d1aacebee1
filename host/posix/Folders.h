// Making the folder that files go into, as mkdir -p does.
#ifndef HOST_POSIX_FOLDERS_H
#define HOST_POSIX_FOLDERS_H

#include <string>

#include <sys/types.h>


namespace host {

// What make_folders could not do.
struct FolderFailure
{
	// The folder that could not be made, or the one asked for when it is
	// there but is no folder.
	std::string part;
	// errno's value; ENOTDIR when the one asked for is something else.
	int code = 0;
	// Nothing failed to be made: the folder asked for is there but cannot
	// be used (no folder, or stat failed).
	bool unusable = false;
};

// Makes `folder` and each missing folder above it with `mode` less the umask.
// True when `folder` is then a folder, else false with `failure` filled in.
bool make_folders(const std::string& folder, mode_t mode, FolderFailure& failure);

} // namespace host

#endif
