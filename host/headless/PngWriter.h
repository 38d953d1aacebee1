// Writes a bitmap as a PNG file.
#ifndef HOST_HEADLESS_PNG_WRITER_H
#define HOST_HEADLESS_PNG_WRITER_H

#include <functional>
#include <string>
#include <string_view>

class BBitmap;


namespace host {

// Writes the bitmap's pixels (B_RGB32) as an 8-bit RGB PNG, each row filtered
// by Up and the rows compressed as runs (RunDeflater; quick: frames are
// written one after the other). A bitmap
// without pixels cannot be written, nor a path that is a symbolic link or
// anything but a plain file.
//
// The picture is written whole or not at all: into a new hidden file beside
// it, ".NAME.PID.XXXXXX.tmp" (NAME cut to 200 bytes, so that any name that
// can be written has one; mode 0666 less the umask), which is renamed
// over `path` once it is complete and closed, so that a reader never sees
// half a picture. On failure returns false with one line in `error` naming
// the file; the temporary file is removed and `path` is left as it was.
bool write_png(const std::string& path, const BBitmap& bitmap, std::string& error);

// Removes from `folder` the temporary files that write_png left when its
// process was killed while writing: the hidden names above, for a NAME that
// `wanted` accepts, of a PID that no process has any more. Returns how many.
int remove_stale_png_files(
	const std::string& folder, const std::function<bool(std::string_view name)>& wanted);

// The same for the one picture `path`.
int remove_stale_png_files(const std::string& path);

} // namespace host

#endif
