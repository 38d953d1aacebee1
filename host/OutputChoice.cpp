#include "host/OutputChoice.h"

#include "host/common/MessageLine.h"
#include "host/headless/ConfigScreenshot.h"
#include "host/headless/HeadlessTarget.h"
#include "host/posix/SettingsStore.h"
#include "host/wayland/WaylandOutput.h"
#include "host/wayland/WaylandScreens.h"
#include "host/x11/ConfigWindow.h"
#include "host/x11/X11Output.h"

#include <cstdio>
#include <cstdlib>


namespace host {

namespace {

// -display and -xrm, for every window on the display; the stop descriptor.
X11DisplayOptions
x11_display_options(const Options& options, int stopFd)
{
	X11DisplayOptions display;
	display.name = options.display.value_or("");
	display.resources = options.xrm;
	display.stopFd = stopFd;
	return display;
}


// Where an X11 run draws: -window-id, else -root (the window in
// XSCREENSAVER_WINDOW, else the root window), else --fullscreen, else an own
// window of -geometry's size, else --size, else the display's default size.
// Only an own window takes -geometry, -visual and -install, as in
// XScreenSaver's hacks.
X11Placement
x11_placement(const Options& options, int stopFd)
{
	X11Placement placement;
	placement.display = x11_display_options(options, stopFd);
	if (options.windowId) {
		placement.kind = X11Placement::kWindowId;
		placement.windowId = *options.windowId;
		return placement;
	}
	if (options.root) {
		placement.kind = X11Placement::kRoot;
		return placement;
	}
	if (options.fullscreen)
		placement.kind = X11Placement::kFullscreen;
	placement.display.installColormap = options.install;
	placement.visual = options.visual.value_or("");
	const Geometry geometry = options.geometry.value_or(Geometry());
	placement.size = geometry.size ? geometry.size : options.size;
	if (geometry.x) {
		// The geometry's -X is a distance from the right edge.
		placement.position = X11Position{std::abs(*geometry.x), std::abs(geometry.y.value_or(0)),
			geometry.xFromRight, geometry.yFromBottom};
	}
	return placement;
}


bool
environment_set(const char* name)
{
	const char* value = std::getenv(name);
	return value != nullptr && *value != '\0';
}


// The outputs to try for this process's environment.
std::vector<Output>
outputs_to_try(const Options& options)
{
	return outputs_to_try(options, environment_set("WAYLAND_DISPLAY"), environment_set("DISPLAY"));
}


WaylandPlacement
wayland_placement(const Options& options, int stopFd)
{
	WaylandPlacement placement;
	if (options.background)
		placement.kind = WaylandPlacement::kBackground;
	else if (options.overlay)
		placement.kind = WaylandPlacement::kOverlay;
	else if (options.fullscreen)
		placement.kind = WaylandPlacement::kFullscreen;
	const Geometry geometry = options.geometry.value_or(Geometry());
	placement.size = geometry.size ? geometry.size : options.size;
	placement.outputNames = options.wlOutputs;
	placement.stopFd = stopFd;
	return placement;
}


} // namespace


std::vector<Output>
outputs_to_try(const Options& options, bool waylandDisplaySet, bool x11DisplaySet)
{
	using enum Output;
	if (options.Headless())
		return {kHeadless};
	if (options.x11 || options.root || options.windowId)
		return {kX11};
	if (options.wayland || options.LayerMode() || !options.wlOutputs.empty())
		return {kWayland};
	if (!waylandDisplaySet)
		return {kX11};
	if (x11DisplaySet || options.display)
		return {kWayland, kX11};
	return {kWayland};
}


// Wayland first where it is to be tried; X11 when Wayland is not, or when no
// Wayland connection can be made and there is an X display to try.
std::unique_ptr<FrameTarget>
open_frame_target(const Options& options, int stopFd, std::string& error)
{
	const std::vector<Output> outputs = outputs_to_try(options);
	if (outputs.front() == Output::kHeadless)
		return HeadlessTarget::Open(options.FrameSizeOrDefault(), options.outputDir, error);
	if (options.pair)
		print_line(stderr, "-pair: one window is shown, since the saver runs once per process");
	std::string unreachable;
	if (outputs.front() == Output::kWayland) {
		if (WaylandDisplayPointer display = WaylandDisplay::Connect("")) {
			return WaylandOutput::Open(
				std::move(display), wayland_placement(options, stopFd), error);
		}
		unreachable = "cannot connect to the Wayland display " + WaylandDisplay::DisplayName("");
		if (outputs.size() == 1) {
			error = unreachable
				+ (options.wayland || options.LayerMode() ? ""
														  : ", and DISPLAY is not set for X11");
			return nullptr;
		}
	}
	std::unique_ptr<FrameTarget> target = X11Output::Open(x11_placement(options, stopFd), error);
	if (target == nullptr && !unreachable.empty())
		error = unreachable + "; " + error;
	else if (target == nullptr && !environment_set("WAYLAND_DISPLAY") && !environment_set("DISPLAY")
		&& !options.display && !options.x11 && !options.root && !options.windowId)
		error = "cannot open a display: neither WAYLAND_DISPLAY nor DISPLAY is set";
	return target;
}


bool
runs_on_every_output(const Options& options)
{
	return options.LayerMode();
}


RunStatus
run_on_every_output(const Options& options, const ModuleImage& image, const BMessage& settings,
	const RunOptions& run, std::string& error)
{
	WaylandDisplayPointer connection = WaylandDisplay::Connect("");
	if (connection == nullptr) {
		error = "cannot connect to the Wayland display " + WaylandDisplay::DisplayName("");
		return RunStatus::kError;
	}
	const WaylandPlacement placement = wayland_placement(options, run.stopFd);
	const std::unique_ptr<WaylandDisplay> display
		= WaylandDisplay::Open(std::move(connection), placement.Ending(), error);
	if (display == nullptr)
		return RunStatus::kError;
	return run_layer_savers(*display, placement, image, settings, run, error);
}


bool
can_show_settings(const Options& options, std::string& error)
{
	// The settings window is X11's alone; under Wayland it runs through
	// XWayland where DISPLAY is set.
	if (outputs_to_try(options).back() == Output::kX11)
		return true;
	error = "--config needs X11 (the settings window does not run on Wayland), and DISPLAY is "
			"not set";
	return false;
}


bool
show_settings(BScreenSaver& saver, const Options& options, const std::string& settingsPath,
	int stopFd, std::string& error)
{
	if (options.screenshot)
		return write_config_screenshot(saver, *options.screenshot, error);
	// The settings window is the host's own: -install gives it a colormap of its own.
	X11DisplayOptions display = x11_display_options(options, stopFd);
	display.installColormap = options.install;
	return run_config_window(saver, SettingsStore(settingsPath), stopFd, error, display);
}

} // namespace host
