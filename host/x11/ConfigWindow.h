// The settings window: the module's panel (ConfigPanel) in a window of its
// own on the X display.
#ifndef HOST_X11_CONFIG_WINDOW_H
#define HOST_X11_CONFIG_WINDOW_H

#include "host/x11/X11Window.h"

#include <string>

class BScreenSaver;


namespace host {

class SettingsStore;

inline constexpr const char* kConfigWindowTitle = "ZIDoziziZivaz settings";


// Shows the window on the display of `display` (-display, -xrm; DISPLAY by
// default) until it is closed; a settings file in `store` that could not be
// used is named in a line under the panel. A close (the close box, or Escape)
// calls SaveState on an empty message, then StopConfig, and saves that
// message in `store` when SaveState returned B_OK and the state differs from
// the one SaveState gave when the panel opened (a moved slider); a settings
// file that was then kept as a backup (SettingsStore::Save) is named in one
// line on standard error. A window destroyed by someone else, or a stop through
// `stopFd` (see StopSignal.h; -1 for none), ends without saving. False with one line in `error`
// when there is no display or no usable visual, the display was lost, or the save failed.
bool run_config_window(BScreenSaver& saver, const SettingsStore& store, int stopFd,
	std::string& error, const X11DisplayOptions& display = {});

} // namespace host

#endif
