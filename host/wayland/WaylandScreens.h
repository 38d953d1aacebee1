// The layer modes over several outputs from one process: a layer surface on
// every output chosen, each with a saver of its own, following the outputs
// as they come and go.
#ifndef HOST_WAYLAND_WAYLAND_SCREENS_H
#define HOST_WAYLAND_WAYLAND_SCREENS_H

#include "host/common/FrameRunner.h"
#include "host/posix/ModuleImage.h"
#include "host/wayland/WaylandOutput.h"

#include <Message.h>

#include <string>


namespace host {

// Runs the savers of --background or --overlay on `display`: one layer
// surface per output that the placement names (every output without names),
// each at its own size and scale with its own saver from a copy of `image`,
// so that each output's frames are those of a screen of its own (frame 0
// first, its own amplitude). An output that comes later gets its surface
// and saver once its description is complete; one that goes takes its saver
// with it (StopSaver, then deleted, then its image). Each saver runs by the
// rules of run_saver, paced by its own surface's frame callbacks; with
// `options.frames` every surface draws that many. The run ends on the stop
// descriptor, on the input that ends the overlay on any of its surfaces,
// or with one line in `error` on a failure (a name that no output has, a
// saver that does not start, a frame without memory, the connection lost).
RunStatus run_layer_savers(WaylandDisplay& display, const WaylandPlacement& placement,
	const ModuleImage& image, const BMessage& settings, const RunOptions& options,
	std::string& error);

} // namespace host

#endif
