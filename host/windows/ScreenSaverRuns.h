// What the .scr does for its command line: the saver full screen, in the
// settings' preview, or its settings panel. The module is linked into the
// program (there is no image to load on Windows): its factory is called
// directly, and comes in as a value, so that the tests run other savers.
#ifndef HOST_WINDOWS_SCREEN_SAVER_RUNS_H
#define HOST_WINDOWS_SCREEN_SAVER_RUNS_H

#include "host/windows/ScreenSaverCommand.h"

#include <ScreenSaver.h>

#include <string>


namespace host {

class RegistrySettings;

// The type of the module's instantiate_screen_saver.
using SaverFactory = decltype(&instantiate_screen_saver);

// The id the host hands to the factory; the module only passes it on to
// BScreenSaver.
inline constexpr image_id kLinkedImageId = 1;

// The name of the mutex that one full-screen run holds, per session.
inline constexpr const wchar_t* kFullScreenMutex = L"Local\\ZIDoziziZivaz full screen";


// Runs the command with a saver that `factory` makes from the settings in
// `store`, as the platform's runner does (run_saver; the settings window's
// order for /c). A full-screen run while another one runs ends at once. The
// settings' warning (RegistrySettings::Load) goes into `warning`, and under
// the settings panel.
//
// The exit status: 0 when the run ended as asked, else 1 with one line in
// `error`. The saver is deleted before this returns.
int run_screen_saver(const ScreenSaverCommand& command, SaverFactory factory,
	const RegistrySettings& store, std::string& warning, std::string& error);

} // namespace host

#endif
