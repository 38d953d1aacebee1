// Which output a run draws on, and opening it: the one place of the host that
// knows every output. A new output is added here (and in outputs_to_try's
// table test), beside its own folder.
#ifndef HOST_OUTPUT_CHOICE_H
#define HOST_OUTPUT_CHOICE_H

#include "host/common/CommandLine.h"
#include "host/common/FrameRunner.h"
#include "host/common/FrameTarget.h"
#include "host/posix/ModuleImage.h"

#include <Message.h>

#include <memory>
#include <string>
#include <vector>

class BScreenSaver;


namespace host {

enum class Output {
	kHeadless,
	kWayland,
	kX11
};

// The outputs to try for a run, in turn, until one can be reached: headless
// for --output and --headless; -root, -window-id and --x11 are X11's alone;
// --wayland, the layer modes and --wl-output Wayland's alone; otherwise Wayland when
// WAYLAND_DISPLAY is set, then X11 when there is an X display to try (DISPLAY
// set, or -display), else X11 alone.
std::vector<Output> outputs_to_try(
	const Options& options, bool waylandDisplaySet, bool x11DisplaySet);

// The first of outputs_to_try (for this process's environment) that can be
// opened, at the place the options ask for; null and one line in `error`
// (naming every display that could not be reached) when none can. `stopFd`
// (see StopSignal.h) ends its waits.
std::unique_ptr<FrameTarget> open_frame_target(
	const Options& options, int stopFd, std::string& error);

// Whether the run draws on every output, each with a saver of its own (the
// layer modes): run_on_every_output then runs it, not open_frame_target.
bool runs_on_every_output(const Options& options);

// The savers of the image, one per output (see run_layer_savers), with the
// settings and the run's options; on any status but kFinished and kQuit one
// line in `error`.
RunStatus run_on_every_output(const Options& options, const ModuleImage& image,
	const BMessage& settings, const RunOptions& run, std::string& error);

// Whether the settings window can be tried (it is X11's): false with one
// line in `error` when there is no X11 display to try.
bool can_show_settings(const Options& options, std::string& error);

// The settings window for the saver, which saves into `settingsPath`, or
// with --screenshot its picture; false with one line in `error` when it
// failed.
bool show_settings(BScreenSaver& saver, const Options& options, const std::string& settingsPath,
	int stopFd, std::string& error);

} // namespace host

#endif
