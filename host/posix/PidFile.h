// --pid-file: the host's own process id in a file while it runs, so that a
// script ends exactly this process (an idle daemon's resume command) and no
// other one whose name or command line looks the same.
#ifndef HOST_POSIX_PID_FILE_H
#define HOST_POSIX_PID_FILE_H

#include <memory>
#include <string>


namespace host {

class PidFile
{
public:
	// Writes the process id and a newline to `path`, replacing the file;
	// null and one line in `error` when it cannot be written.
	static std::unique_ptr<PidFile> Write(const std::string& path, std::string& error);
	// Removes the file, unless it no longer holds this process's id
	// (another run took it over).
	~PidFile();

	PidFile(const PidFile&) = delete;
	PidFile& operator=(const PidFile&) = delete;

private:
	PidFile(std::string path, std::string text);

	std::string fPath;
	std::string fText;
};

} // namespace host

#endif
