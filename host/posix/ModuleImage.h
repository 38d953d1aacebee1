// A loaded saver module image and its factory.
#ifndef HOST_POSIX_MODULE_IMAGE_H
#define HOST_POSIX_MODULE_IMAGE_H

#include "host/posix/FileDescriptor.h"

#include <ScreenSaver.h>

#include <memory>
#include <string>


namespace host {

// The id the host hands to the factory with the image; the module only
// passes it on to BScreenSaver.
inline constexpr image_id kModuleImageId = 1;

// The type of a module's exported instantiate_screen_saver.
using SaverFactory = decltype(&instantiate_screen_saver);


// Owns one dlopen()ed module (RTLD_NOW | RTLD_LOCAL) and closes it on
// destruction. Everything whose code lives in the image (the saver, the
// panel's views) must be deleted before: declare the image first so that it
// is destroyed last.
class ModuleImage
{
public:
	// Loads the module at `path` and looks up instantiate_screen_saver. On
	// failure returns null with one line in `error` naming the file and the
	// reason.
	static std::unique_ptr<ModuleImage> Load(const std::string& path, std::string& error);

	~ModuleImage();

	ModuleImage(const ModuleImage&) = delete;
	ModuleImage& operator=(const ModuleImage&) = delete;

	// The same module once more, from a copy of its file, so that its
	// module-wide state (the amplitude's walk) is its own: for a saver that
	// runs as if on a screen of its own, beside the others. Null with one
	// line in `error` when it cannot be made.
	std::unique_ptr<ModuleImage> Copy(std::string& error) const;

	const std::string& Path() const { return fPath; }
	SaverFactory Factory() const { return fFactory; }

private:
	ModuleImage(std::string path, void* handle, SaverFactory factory);

	std::string fPath;
	void* fHandle;
	SaverFactory fFactory;
	// A copy's file, open while the image is loaded: the loader takes a
	// second image of the same path for the first.
	FileDescriptor fCopy;
};


// ../lib/zidozizivaz/ZIDoziziZivaz from the folder of the running program,
// found through /proc/self/exe (never the working directory or the
// environment). Empty with `error` set when the program's path is unknown.
std::string default_module_path(std::string& error);

} // namespace host

#endif
