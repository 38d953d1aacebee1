// The settings window on Windows (/c): the module's panel (ConfigPanel) in a
// window of its own, owned by the screen-saver settings' dialog.
#ifndef HOST_WINDOWS_SETTINGS_WINDOW_H
#define HOST_WINDOWS_SETTINGS_WINDOW_H

#include <string>

#include <windows.h>

class BScreenSaver;


namespace host {

class RegistrySettings;

inline constexpr const wchar_t* kSettingsWindowClass = L"ZIDoziziZivaz settings";
inline constexpr const wchar_t* kSettingsWindowTitle = L"ZIDoziziZivaz settings";


// Shows the window, owned by `owner` (null for none), which it disables
// meanwhile as a dialog does, until it is closed; `note` (the settings'
// warning, or empty) is a line under the panel. A close (the close box, or
// Escape) calls SaveState on an empty message, then StopConfig, and saves
// that state in `store` when SaveState returned B_OK and the state differs
// from the one SaveState gave when the panel opened (a moved slider). The
// end of the session, or the owner going away, ends it without saving.
// False with one line in `error` when the window cannot be made or the save
// failed.
bool run_settings_window(BScreenSaver& saver, const RegistrySettings& store, HWND owner,
	const std::string& note, std::string& error);

} // namespace host

#endif
