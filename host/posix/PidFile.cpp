#include "host/posix/PidFile.h"

#include "host/posix/FileDescriptor.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>


namespace host {

std::unique_ptr<PidFile>
PidFile::Write(const std::string& path, std::string& error)
{
	const std::string text = std::to_string(getpid()) + "\n";
	const FileDescriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
	if (file.Get() < 0 || write(file.Get(), text.data(), text.size()) != ssize_t(text.size())) {
		error = "--pid-file: cannot write " + path + ": " + std::strerror(errno);
		if (file.Get() >= 0)
			unlink(path.c_str());
		return nullptr;
	}
	return std::unique_ptr<PidFile>(new PidFile(path, text));
}


PidFile::PidFile(std::string path, std::string text) :
	fPath(std::move(path)),
	fText(std::move(text))
{
}


PidFile::~PidFile()
{
	char held[32] = {};
	const FileDescriptor file(open(fPath.c_str(), O_RDONLY | O_CLOEXEC));
	if (file.Get() >= 0 && read(file.Get(), held, sizeof held - 1) >= 0 && fText == held)
		unlink(fPath.c_str());
}

} // namespace host
