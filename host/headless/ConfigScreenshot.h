// The settings window's content as a picture, for documentation and tests.
#ifndef HOST_HEADLESS_CONFIG_SCREENSHOT_H
#define HOST_HEADLESS_CONFIG_SCREENSHOT_H

#include <string>

class BScreenSaver;


namespace host {

// Draws the window's content once into a PNG file, without a display and
// without saving anything. False with one line in `error` on failure.
bool write_config_screenshot(BScreenSaver& saver, const std::string& path, std::string& error);

} // namespace host

#endif
