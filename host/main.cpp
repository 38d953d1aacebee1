// zidozizivaz: runs the ZIDoziziZivaz screen-saver module on Linux.
#include "host/common/CommandLine.h"
#include "host/common/ConfigPanel.h"
#include "host/common/FrameRunner.h"
#include "host/common/MessageLine.h"
#include "host/headless/ConfigScreenshot.h"
#include "host/headless/HeadlessTarget.h"
#include "host/posix/FileDescriptor.h"
#include "host/posix/ModuleImage.h"
#include "host/posix/SettingsStore.h"
#include "host/posix/StopSignal.h"
#include "host/wayland/WaylandChoice.h"
#include "host/wayland/WaylandOutput.h"
#include "host/x11/ConfigWindow.h"
#include "host/x11/X11Output.h"

#include <Message.h>
#include <ScreenSaver.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>


namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;


// One line on standard error, unless a stop was asked for (`stopFd`
// readable): the failure is then what the stop made of the run (a wait cut
// short, a connection shut down), and the signal says how the run ended.
int
fail(const std::string& error, int stopFd)
{
	if (!host::fd_readable(stopFd))
		host::print_line(stderr, error);
	return kExitFailure;
}


// The status, or 1 for a run whose output was lost (a full disk, a closed
// pipe): a line that could not be written must not look like success.
int
output_status(int status, int stopFd)
{
	errno = 0;
	if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
		const std::string reason = errno != 0 ? std::string(": ") + std::strerror(errno) : "";
		return fail("cannot write to standard output" + reason, stopFd);
	}
	return std::ferror(stderr) ? kExitFailure : status;
}


// -display and -xrm, for every window on the display; the stop descriptor.
host::X11DisplayOptions
x11_display_options(const host::Options& options, int stopFd)
{
	host::X11DisplayOptions display;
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
host::X11Placement
x11_placement(const host::Options& options, int stopFd)
{
	host::X11Placement placement;
	placement.display = x11_display_options(options, stopFd);
	if (options.windowId) {
		placement.kind = host::X11Placement::kWindowId;
		placement.windowId = *options.windowId;
		return placement;
	}
	if (options.root) {
		placement.kind = host::X11Placement::kRoot;
		return placement;
	}
	if (options.fullscreen)
		placement.kind = host::X11Placement::kFullscreen;
	placement.display.installColormap = options.install;
	placement.visual = options.visual.value_or("");
	const host::Geometry geometry = options.geometry.value_or(host::Geometry());
	placement.size = geometry.size ? geometry.size : options.size;
	if (geometry.x) {
		// The geometry's -X is a distance from the right edge.
		placement.position = host::X11Position{std::abs(*geometry.x),
			std::abs(geometry.y.value_or(0)), geometry.xFromRight, geometry.yFromBottom};
	}
	return placement;
}


bool
environment_set(const char* name)
{
	const char* value = std::getenv(name);
	return value != nullptr && *value != '\0';
}


// The display servers to try for this run, in turn (see WaylandChoice.h).
std::vector<host::DisplayServer>
display_servers(const host::Options& options)
{
	return host::display_servers(
		options, environment_set("WAYLAND_DISPLAY"), environment_set("DISPLAY"));
}


host::WaylandPlacement
wayland_placement(const host::Options& options, int stopFd)
{
	host::WaylandPlacement placement;
	if (options.background)
		placement.kind = host::WaylandPlacement::kBackground;
	else if (options.overlay)
		placement.kind = host::WaylandPlacement::kOverlay;
	else if (options.fullscreen)
		placement.kind = host::WaylandPlacement::kFullscreen;
	const host::Geometry geometry = options.geometry.value_or(host::Geometry());
	placement.size = geometry.size ? geometry.size : options.size;
	placement.outputName = options.wlOutput.value_or("");
	placement.stopFd = stopFd;
	return placement;
}


// Wayland first where it is to be tried; X11 when Wayland is not, or when no
// Wayland connection can be made and there is an X display to try.
std::unique_ptr<host::FrameTarget>
open_target(const host::Options& options, int stopFd, std::string& error)
{
	if (options.Headless()) {
		return host::HeadlessTarget::Open(options.FrameSizeOrDefault(), options.outputDir, error);
	}
	if (options.pair)
		host::print_line(
			stderr, "-pair: one window is shown, since the saver runs once per process");
	const std::vector<host::DisplayServer> servers = display_servers(options);
	std::string unreachable;
	if (servers.front() == host::DisplayServer::kWayland) {
		if (host::WaylandDisplayPointer display = host::WaylandOutput::Connect("")) {
			return host::WaylandOutput::Open(
				std::move(display), wayland_placement(options, stopFd), error);
		}
		unreachable
			= "cannot connect to the Wayland display " + host::WaylandOutput::DisplayName("");
		if (servers.size() == 1) {
			error = unreachable
				+ (options.wayland || options.LayerMode() ? ""
														  : ", and DISPLAY is not set for X11");
			return nullptr;
		}
	}
	std::unique_ptr<host::FrameTarget> target
		= host::X11Output::Open(x11_placement(options, stopFd), error);
	if (target == nullptr && !unreachable.empty())
		error = unreachable + "; " + error;
	return target;
}


// The settings for the saver: the settings file's (see
// reads_settings_file), and -detail over them. `settingsPath` is the file
// that the settings panel saves into, empty when there is none (`error` says
// why).
BMessage
run_settings(const host::Options& options, std::string& settingsPath, std::string& error)
{
	BMessage settings;
	if (host::reads_settings_file(options, std::getenv("XSCREENSAVER_WINDOW") != nullptr)) {
		settingsPath = options.settings ? *options.settings : host::default_settings_path(error);
		if (settingsPath.empty()) {
			// The settings window says it itself, as its failure.
			if (!options.config)
				host::print_line(stderr, error);
		} else {
			std::string warning;
			settings = host::SettingsStore(settingsPath).Load(warning);
			if (!warning.empty())
				host::print_line(stderr, warning);
		}
	}
	if (options.detail) {
		settings.RemoveName("detail");
		settings.AddInt8("detail", int8(*options.detail));
	}
	return settings;
}


// The settings window (or its screenshot) for a saver of the image; the
// saver is gone when this returns, before the image is unloaded.
int
run_config(const host::Options& options, const host::ModuleImage& image, BMessage& settings,
	const std::string& settingsPath, int stopFd, std::string& error)
{
	if (!options.screenshot && settingsPath.empty())
		return fail(error, stopFd);
	std::unique_ptr<BScreenSaver> saver(image.Factory()(&settings, host::kModuleImageId));
	if (saver == nullptr)
		return fail("the module " + image.Path() + " made no saver", stopFd);
	if (!host::saver_is_set_up(*saver, error))
		return fail(error, stopFd);
	const bool done = options.screenshot
		? host::write_config_screenshot(*saver, *options.screenshot, error)
		: host::run_config_window(*saver, host::SettingsStore(settingsPath), stopFd, error,
			x11_display_options(options, stopFd));
	return done ? 0 : fail(error, stopFd);
}


int
run_host(int argc, char** argv, int stopFd)
{
	// A full disk or a file size limit is reported as an error, and a lost
	// display connection by the X error handler, instead of a silent kill.
	std::signal(SIGXFSZ, SIG_IGN);
	std::signal(SIGPIPE, SIG_IGN);

	host::Options options;
	std::string error;
	if (!host::parse_command_line(
			std::span<const char* const>(argv + 1, size_t(argc - 1)), options, error)) {
		host::print_line(stderr, error);
		return kExitUsage;
	}
	if (options.help || options.version) {
		std::fputs((options.help ? host::usage_text() : host::version_text()).c_str(), stdout);
		return 0;
	}
	std::string settingsPath;
	BMessage settings = run_settings(options, settingsPath, error);

	const std::string modulePath
		= options.module ? *options.module : host::default_module_path(error);
	if (modulePath.empty())
		return fail(error, stopFd);
	// Declared first, so that it is unloaded after everything else.
	const std::unique_ptr<host::ModuleImage> image = host::ModuleImage::Load(modulePath, error);
	if (image == nullptr)
		return fail(error, stopFd);

	if (options.config) {
		// The settings window is X11's alone; under Wayland it runs through
		// XWayland where DISPLAY is set.
		if (display_servers(options).back() != host::DisplayServer::kX11) {
			return fail("--config needs X11 (the settings window does not run on Wayland), and "
						"DISPLAY is not set",
				stopFd);
		}
		return run_config(options, *image, settings, settingsPath, stopFd, error);
	}

	const std::unique_ptr<host::FrameTarget> target = open_target(options, stopFd, error);
	if (target == nullptr)
		return fail(error, stopFd);

	std::unique_ptr<BScreenSaver> saver(image->Factory()(&settings, host::kModuleImageId));
	if (saver == nullptr)
		return fail("the module " + modulePath + " made no saver", stopFd);

	host::RunOptions run;
	run.delay = options.delay;
	run.frames = options.frames;
	if (options.outputDir && !run.frames)
		run.frames = host::kDefaultOutputFrames;
	run.fps = options.fps;
	run.stopFd = stopFd;
	const host::RunStatus status = host::run_saver(*saver, *target, run, error);
	saver.reset();

	if (host::exit_status(status) != 0)
		return fail(error, stopFd);
	if (options.outputDir) {
		// open_target made a HeadlessTarget for --output.
		const auto& output = static_cast<const host::HeadlessTarget&>(*target);
		if (const std::string left = output.LeftOverText(); !left.empty())
			host::print_line(stderr, left);
		host::print_line(stdout, output.WrittenText());
	}
	return 0;
}

} // namespace


int
main(int argc, char** argv)
{
	// A stop signal at any point is served: the saver stopped and deleted,
	// the image unloaded; then the process ends by that signal, as hacks
	// and shell tools do, so that the parent sees what ended it.
	host::StopSignal stop;
	int status;
	// A frame too large for the memory left ends the run with one line, not
	// with an abort; the saver and the image are released on the way out.
	try {
		status = run_host(argc, argv, stop.Fd());
	} catch (const std::bad_alloc&) {
		status = fail("out of memory", stop.Fd());
	} catch (const std::exception& exception) {
		status = fail(exception.what(), stop.Fd());
	}
	status = output_status(status, stop.Fd());
	host::end_by_signal(stop.End());
	return status;
}
