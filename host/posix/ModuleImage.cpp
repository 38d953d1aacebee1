#include "host/posix/ModuleImage.h"

#include "host/posix/FileDescriptor.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>


namespace host {

namespace {

constexpr char kFactoryName[] = "instantiate_screen_saver";
constexpr char kModuleBesideProgram[] = "../lib/zidozizivaz/ZIDoziziZivaz";

#if defined(__x86_64__)
constexpr Elf64_Half kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr Elf64_Half kMachine = EM_AARCH64;
#else
#error "the module check knows no ELF machine for this processor"
#endif


// dlerror() repeats the path in front of its reason; keep only the reason.
std::string
load_reason(const std::string& path)
{
	const char* text = dlerror();
	std::string reason = text != nullptr ? text : "cannot be loaded";
	const std::string prefix = path + ": ";
	if (reason.compare(0, prefix.size(), prefix) == 0)
		reason.erase(0, prefix.size());
	return reason;
}


bool
read_at(int fd, void* into, size_t size, off_t offset)
{
	return pread(fd, into, size, offset) == ssize_t(size);
}


// The loader maps the file's segments without comparing them with the file's
// size, so a truncated image would crash the host with SIGBUS when it is
// touched. Reads the ELF header and the program headers and checks that
// every loaded segment lies inside the file; null when it does, else why not.
const char*
check_elf(int fd, off_t fileSize)
{
	Elf64_Ehdr header;
	if (!read_at(fd, &header, sizeof header, 0)
		|| std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
		return "not a shared object (no ELF header)";
	if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB
		|| header.e_machine != kMachine)
		return "a shared object for another kind of machine";
	if (header.e_type != ET_DYN)
		return "not a shared object";
	if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0)
		return "a damaged shared object (no program headers)";
	const uint64 size = uint64(fileSize);
	if (header.e_phoff > size
		|| uint64(header.e_phnum) * sizeof(Elf64_Phdr) > size - header.e_phoff)
		return "a truncated shared object";
	for (unsigned i = 0; i < header.e_phnum; i++) {
		Elf64_Phdr segment;
		if (!read_at(fd, &segment, sizeof segment, off_t(header.e_phoff + i * sizeof segment)))
			return "a truncated shared object";
		if ((segment.p_type == PT_LOAD || segment.p_type == PT_DYNAMIC)
			&& (segment.p_offset > size || segment.p_filesz > size - segment.p_offset))
			return "a truncated shared object";
	}
	return nullptr;
}


// A clearer reason than the loader's for the faults a user meets first.
bool
check_file(const std::string& path, std::string& error)
{
	struct stat info;
	if (stat(path.c_str(), &info) != 0) {
		error = "cannot load the module " + path + ": " + std::strerror(errno);
		return false;
	}
	if (S_ISDIR(info.st_mode)) {
		error = "cannot load the module " + path + ": " + std::strerror(EISDIR);
		return false;
	}
	if (!S_ISREG(info.st_mode)) {
		error = "cannot load the module " + path + ": not a regular file";
		return false;
	}
	const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
	if (file.Get() < 0) {
		error = "cannot load the module " + path + ": " + std::strerror(errno);
		return false;
	}
	const char* problem = check_elf(file.Get(), info.st_size);
	if (problem != nullptr) {
		error = "cannot load the module " + path + ": " + problem;
		return false;
	}
	return true;
}

} // namespace


std::unique_ptr<ModuleImage>
ModuleImage::Load(const std::string& path, std::string& error)
{
	if (!check_file(path, error))
		return nullptr;

	// A name without a slash would make dlopen search the library path.
	std::string openPath = path;
	if (openPath.find('/') == std::string::npos)
		openPath = "./" + openPath;
	dlerror();
	void* handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr) {
		error = "cannot load the module " + path + ": " + load_reason(openPath);
		return nullptr;
	}
	dlerror();
	void* symbol = dlsym(handle, kFactoryName);
	if (symbol == nullptr) {
		dlclose(handle);
		error = "cannot load the module " + path + ": it has no " + kFactoryName;
		return nullptr;
	}
	return std::unique_ptr<ModuleImage>(
		new ModuleImage(path, handle, reinterpret_cast<SaverFactory>(symbol)));
}


std::unique_ptr<ModuleImage>
ModuleImage::Copy(std::string& error) const
{
	const std::string failed = "cannot load the module " + fPath + " once more: ";
	const FileDescriptor file(open(fPath.c_str(), O_RDONLY | O_CLOEXEC));
	struct stat info;
	if (file.Get() < 0 || fstat(file.Get(), &info) != 0) {
		error = failed + std::strerror(errno);
		return nullptr;
	}
	// The loader tells images apart by their files: a file of its own is an
	// image of its own.
	FileDescriptor copy(memfd_create("ZIDoziziZivaz", MFD_CLOEXEC));
	if (copy.Get() < 0) {
		error = failed + std::strerror(errno);
		return nullptr;
	}
	for (off_t done = 0; done < info.st_size;) {
		const ssize_t sent = sendfile(copy.Get(), file.Get(), &done, size_t(info.st_size - done));
		if (sent <= 0) {
			error = failed + (sent < 0 ? std::strerror(errno) : "the file shrank");
			return nullptr;
		}
	}
	const std::string openPath = "/proc/self/fd/" + std::to_string(copy.Get());
	if (const char* problem = check_elf(copy.Get(), info.st_size)) {
		error = failed + problem;
		return nullptr;
	}
	dlerror();
	void* handle = dlopen(openPath.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (handle == nullptr) {
		error = failed + load_reason(openPath);
		return nullptr;
	}
	void* symbol = dlsym(handle, kFactoryName);
	if (symbol == nullptr) {
		dlclose(handle);
		error = failed + "it has no " + kFactoryName;
		return nullptr;
	}
	std::unique_ptr<ModuleImage> image(
		new ModuleImage(fPath, handle, reinterpret_cast<SaverFactory>(symbol)));
	image->fCopy.Reset(copy.Release());
	return image;
}


ModuleImage::ModuleImage(std::string path, void* handle, SaverFactory factory) :
	fPath(std::move(path)),
	fHandle(handle),
	fFactory(factory)
{
}


ModuleImage::~ModuleImage()
{
	dlclose(fHandle);
}


std::string
default_module_path(std::string& error)
{
	std::error_code failure;
	const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
	if (failure) {
		error = "cannot find the module: /proc/self/exe: " + failure.message();
		return {};
	}
	return (program.parent_path() / kModuleBesideProgram).lexically_normal().string();
}

} // namespace host
