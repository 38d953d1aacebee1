#include "host/posix/Folders.h"

#include <cerrno>

#include <sys/stat.h>


namespace host {

bool
make_folders(const std::string& folder, mode_t mode, FolderFailure& failure)
{
	for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
		const std::string part = folder.substr(0, end);
		if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
			failure = {part, errno, false};
			return false;
		}
		if (end == std::string::npos)
			break;
	}
	struct stat info;
	if (stat(folder.c_str(), &info) != 0) {
		failure = {folder, errno, true};
		return false;
	}
	if (!S_ISDIR(info.st_mode)) {
		failure = {folder, ENOTDIR, true};
		return false;
	}
	return true;
}

} // namespace host
