// Writes a bitmap as a PNG file.
#ifndef HOST_PNG_WRITER_H
#define HOST_PNG_WRITER_H

#include <string>

class BBitmap;


namespace host {

// Writes the bitmap's pixels (B_RGB32) as an 8-bit RGB PNG, compressed with
// zlib level 1 (quick: frames are written one after the other). A bitmap
// without pixels cannot be written. On failure returns false with one line in
// `error` naming the file, and removes what was written of it.
bool write_png(const std::string& path, const BBitmap& bitmap, std::string& error);

} // namespace host

#endif
