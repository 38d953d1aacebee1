#include "host/windows/ScreenSaverRuns.h"

#include "host/common/FrameRunner.h"
#include "host/windows/RegistrySettings.h"
#include "host/windows/ScreenSaverWindow.h"
#include "host/windows/SettingsWindow.h"
#include "host/windows/WindowsHandles.h"

#include <Message.h>

#include <memory>

#include <windows.h>


namespace host {

namespace {

constexpr int kExitFailure = 1;


// A handle as the command line gives it: 64-bit Windows keeps window handles
// in 32 bits and sign-extends them.
HWND
window_handle(uint32 value)
{
	return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32>(value)));
}


std::unique_ptr<BScreenSaver>
make_saver(SaverFactory factory, BMessage& settings, std::string& error)
{
	std::unique_ptr<BScreenSaver> saver(factory(&settings, kLinkedImageId));
	if (saver == nullptr)
		error = "the module made no saver";
	return saver;
}

} // namespace


int
run_screen_saver(const ScreenSaverCommand& command, SaverFactory factory,
	const RegistrySettings& store, std::string& warning, std::string& error)
{
	BMessage settings = store.Load(warning);
	if (command.mode == ScreenSaverCommand::kSettings) {
		const std::unique_ptr<BScreenSaver> saver = make_saver(factory, settings, error);
		if (saver == nullptr || !saver_is_set_up(*saver, error))
			return kExitFailure;
		return run_settings_window(*saver, store, window_handle(command.window), warning, error)
			? 0
			: kExitFailure;
	}

	// Windows starts the saver again while it runs (a second /s after the
	// time-out): the second one ends at once.
	KernelHandle instance;
	if (command.mode == ScreenSaverCommand::kFullScreen) {
		instance.reset(CreateMutexW(nullptr, FALSE, kFullScreenMutex));
		if (instance != nullptr && GetLastError() == ERROR_ALREADY_EXISTS)
			return 0;
	}
	WindowPlacement placement;
	if (command.mode == ScreenSaverCommand::kPreview) {
		placement.kind = WindowPlacement::kPreview;
		placement.parent = window_handle(command.window);
	}
	// Declared before the saver, so that the saver goes first.
	const std::unique_ptr<ScreenSaverWindow> target = ScreenSaverWindow::Open(placement, error);
	if (target == nullptr)
		return kExitFailure;
	std::unique_ptr<BScreenSaver> saver = make_saver(factory, settings, error);
	if (saver == nullptr)
		return kExitFailure;
	RunOptions options;
	options.fps = command.fps;
	const RunStatus status = run_saver(*saver, *target, options, error);
	saver.reset();
	return exit_status(status);
}

} // namespace host
