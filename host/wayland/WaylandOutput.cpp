#include "host/wayland/WaylandOutput.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <poll.h>

#include <fractional-scale-v1-client-protocol.h>
#include <idle-inhibit-unstable-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>


using BPrivate::BitmapPrivate;


namespace host {

namespace {

// The size of a window that the compositor leaves to the client.
constexpr FrameSize kDefaultWindowSize = kDefaultFrameSize;
// wp-fractional-scale's scales are in 120ths.
constexpr uint32_t kFractionalDenominator = 120;
// The versions the host speaks; a compositor's lower ones are taken as they are.
constexpr uint32_t kCompositorVersion = 4; // damage_buffer
constexpr uint32_t kOutputVersion = 4; // name
constexpr uint32_t kSeatVersion = 5;
constexpr uint32_t kLayerShellVersion = 4;


uint32_t
lower_version(uint32_t offered, uint32_t wanted)
{
	return std::min(offered, wanted);
}


// Milliseconds until `deadline`, rounded up so that a wait never ends early;
// -1 for none.
int
poll_timeout(Clock::time_point deadline)
{
	if (deadline == Clock::time_point::max())
		return -1;
	const auto left = deadline - Clock::now();
	if (left <= Clock::duration::zero())
		return 0;
	const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
	return int(std::min<decltype(milliseconds)>(milliseconds, INT_MAX));
}


// The bitmap's pixels that fall into the buffer, at `where`; `backdrop`
// around them, so that no buffer shows an older frame's rest.
void
copy_frame(
	const BBitmap& bitmap, BPoint where, uint32 backdrop, uint32* target, int width, int height)
{
	const auto* source = static_cast<const uint32*>(bitmap.Bits());
	const int32 sourceWidth = BitmapPrivate::PixelWidth(bitmap);
	const int32 sourceHeight = BitmapPrivate::PixelHeight(bitmap);
	const int left = int(std::lround(where.x));
	const int top = int(std::lround(where.y));
	if (left == 0 && top == 0 && sourceWidth == width && sourceHeight == height) {
		std::memcpy(target, source, size_t(width) * size_t(height) * 4);
		return;
	}
	const int from = std::clamp(left, 0, width);
	const int to = std::clamp(left + sourceWidth, from, width);
	for (int row = 0; row < height; row++) {
		uint32* line = target + size_t(row) * size_t(width);
		const int sourceRow = row - top;
		if (sourceRow < 0 || sourceRow >= sourceHeight || from == to) {
			std::fill(line, line + width, backdrop);
			continue;
		}
		std::fill(line, line + from, backdrop);
		std::memcpy(line + from,
			source + size_t(sourceRow) * size_t(sourceWidth) + size_t(from - left),
			size_t(to - from) * 4);
		std::fill(line + to, line + width, backdrop);
	}
}

} // namespace


struct WaylandOutput::Output
{
	WaylandOutput* owner = nullptr;
	uint32_t globalName = 0;
	WaylandPointer<wl_output, wl_output_destroy> output;
	std::string name;
	int scale = 1;
	int pendingScale = 1;
	// The current mode, in the output's pixels.
	FrameSize mode;
};


struct WaylandOutput::Seat
{
	WaylandOutput* owner = nullptr;
	uint32_t globalName = 0;
	WaylandPointer<wl_seat, wl_seat_destroy> seat;
	WaylandPointer<wl_keyboard, wl_keyboard_destroy> keyboard;
	WaylandPointer<wl_pointer, wl_pointer_destroy> pointer;
};


// Declared in the order of their making, so that they go in the reverse
// one: the surface's roles before the surface, the surface before the
// globals.
struct WaylandOutput::Objects
{
	WaylandPointer<wl_registry, wl_registry_destroy> registry;
	WaylandPointer<wl_compositor, wl_compositor_destroy> compositor;
	uint32_t compositorVersion = 0;
	WaylandPointer<wl_shm, wl_shm_destroy> shm;
	WaylandPointer<xdg_wm_base, xdg_wm_base_destroy> wmBase;
	WaylandPointer<zwlr_layer_shell_v1, zwlr_layer_shell_v1_destroy> layerShell;
	WaylandPointer<wp_viewporter, wp_viewporter_destroy> viewporter;
	WaylandPointer<wp_fractional_scale_manager_v1, wp_fractional_scale_manager_v1_destroy>
		fractionalManager;
	WaylandPointer<zwp_idle_inhibit_manager_v1, zwp_idle_inhibit_manager_v1_destroy> idleManager;

	WaylandPointer<wl_surface, wl_surface_destroy> surface;
	WaylandPointer<wp_viewport, wp_viewport_destroy> viewport;
	WaylandPointer<wp_fractional_scale_v1, wp_fractional_scale_v1_destroy> fractionalScale;
	WaylandPointer<xdg_surface, xdg_surface_destroy> xdgSurface;
	WaylandPointer<xdg_toplevel, xdg_toplevel_destroy> toplevel;
	WaylandPointer<zwlr_layer_surface_v1, zwlr_layer_surface_v1_destroy> layerSurface;
	WaylandPointer<zwp_idle_inhibitor_v1, zwp_idle_inhibitor_v1_destroy> idleInhibitor;
};


// The listeners of every interface the host binds, at the versions it binds
// them: the compositor may send every event of those.
struct WaylandListeners
{
	using Output = WaylandOutput::Output;
	using Seat = WaylandOutput::Seat;

	static WaylandOutput& Owner(void* data) { return *static_cast<WaylandOutput*>(data); }

	static constexpr wl_registry_listener kRegistry = {
		.global = [](void* data, wl_registry*, uint32_t name, const char* interface,
					  uint32_t version) { Owner(data)._Global(name, interface, version); },
		.global_remove
		= [](void* data, wl_registry*, uint32_t name) { Owner(data)._GlobalRemove(name); },
	};

	static constexpr wl_output_listener kOutput = {
		.geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
						const char*, int32_t) {},
		.mode =
			[](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t) {
				if ((flags & WL_OUTPUT_MODE_CURRENT) != 0)
					static_cast<Output*>(data)->mode = {width, height};
			},
		.done =
			[](void* data, wl_output*) {
				auto& output = *static_cast<Output*>(data);
				output.scale = output.pendingScale;
				output.owner->_UpdateSize();
			},
		.scale
		= [](void* data, wl_output*,
			  int32_t factor) { static_cast<Output*>(data)->pendingScale = std::max(factor, 1); },
		.name
		= [](void* data, wl_output*, const char* name) { static_cast<Output*>(data)->name = name; },
		.description = [](void*, wl_output*, const char*) {},
	};

	static constexpr wl_seat_listener kSeat = {
		.capabilities =
			[](void* data, wl_seat*, uint32_t capabilities) {
				auto& seat = *static_cast<Seat*>(data);
				seat.owner->_SeatCapabilities(seat, capabilities);
			},
		.name = [](void*, wl_seat*, const char*) {},
	};

	static constexpr wl_keyboard_listener kKeyboard = {
		.keymap = [](void* data, wl_keyboard*, uint32_t format, int32_t fd,
					  uint32_t size) { Owner(data).fKeyboard.SetKeymap(format, fd, size); },
		.enter = [](void*, wl_keyboard*, uint32_t, wl_surface*, wl_array*) {},
		.leave = [](void*, wl_keyboard*, uint32_t, wl_surface*) {},
		.key = [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key,
				   uint32_t state) { Owner(data)._Key(key, state); },
		.modifiers =
			[](void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
				uint32_t locked, uint32_t group) {
				Owner(data).fKeyboard.SetModifiers(depressed, latched, locked, group);
			},
		.repeat_info = [](void*, wl_keyboard*, int32_t, int32_t) {},
	};

	static constexpr wl_pointer_listener kPointer = {
		.enter = [](void*, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t) {},
		.leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {},
		.motion = [](void*, wl_pointer*, uint32_t, wl_fixed_t, wl_fixed_t) {},
		.button = [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t,
					  uint32_t state) { Owner(data)._Button(state); },
		.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
		.frame = [](void*, wl_pointer*) {},
		.axis_source = [](void*, wl_pointer*, uint32_t) {},
		.axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
		.axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
		.axis_value120 = nullptr,
	};

	static constexpr wl_surface_listener kSurface = {
		.enter =
			[](void* data, wl_surface*, wl_output* output) {
				WaylandOutput& owner = Owner(data);
				owner.fEntered.push_back(output);
				owner._UpdateSize();
			},
		.leave =
			[](void* data, wl_surface*, wl_output* output) {
				WaylandOutput& owner = Owner(data);
				std::erase(owner.fEntered, output);
				owner._UpdateSize();
			},
	};

	static constexpr xdg_wm_base_listener kWmBase = {
		.ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
	};

	static constexpr xdg_surface_listener kXdgSurface = {
		.configure =
			[](void* data, xdg_surface* surface, uint32_t serial) {
				xdg_surface_ack_configure(surface, serial);
				WaylandOutput& owner = Owner(data);
				owner._Configure(owner.fPendingSize.width, owner.fPendingSize.height);
			},
	};

	static constexpr xdg_toplevel_listener kToplevel = {
		.configure =
			[](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
				Owner(data).fPendingSize = {width, height};
			},
		.close = [](void* data, xdg_toplevel*) { Owner(data).fQuit = true; },
		.configure_bounds = nullptr,
		.wm_capabilities = nullptr,
	};

	static constexpr zwlr_layer_surface_v1_listener kLayerSurface = {
		.configure =
			[](void* data, zwlr_layer_surface_v1* surface, uint32_t serial, uint32_t width,
				uint32_t height) {
				zwlr_layer_surface_v1_ack_configure(surface, serial);
				Owner(data)._Configure(int(width), int(height));
			},
		.closed = [](void* data, zwlr_layer_surface_v1*) { Owner(data).fQuit = true; },
	};

	static constexpr wp_fractional_scale_v1_listener kFractionalScale = {
		.preferred_scale =
			[](void* data, wp_fractional_scale_v1*, uint32_t scale) {
				WaylandOutput& owner = Owner(data);
				owner.fFractional = scale;
				owner._UpdateSize();
			},
	};
};


WaylandOutput::WaylandOutput(WaylandDisplayPointer display, const WaylandPlacement& placement) :
	fDisplay(std::move(display)),
	fPlacement(placement),
	fObjects(std::make_unique<Objects>())
{
}


WaylandOutput::~WaylandOutput() = default;


WaylandDisplayPointer
WaylandOutput::Connect(const std::string& name)
{
	return WaylandDisplayPointer(wl_display_connect(name.empty() ? nullptr : name.c_str()));
}


std::string
WaylandOutput::DisplayName(const std::string& name)
{
	if (!name.empty())
		return name;
	const char* variable = std::getenv("WAYLAND_DISPLAY");
	return variable != nullptr && *variable != '\0' ? variable : "wayland-0";
}


std::unique_ptr<WaylandOutput>
WaylandOutput::Open(
	WaylandDisplayPointer display, const WaylandPlacement& placement, std::string& error)
{
	std::unique_ptr<WaylandOutput> output(new WaylandOutput(std::move(display), placement));
	output->fDisplayName = DisplayName("");
	if (!output->_Setup(error))
		return nullptr;
	return output;
}


double
WaylandOutput::Dpi() const
{
	if (fFractional != 0)
		return kDefaultDpi * fFractional / kFractionalDenominator;
	return kDefaultDpi * fBufferScale;
}


bool
WaylandOutput::InhibitsIdle() const
{
	return fObjects->idleInhibitor != nullptr;
}


std::span<const uint32>
WaylandOutput::LastFrame() const
{
	if (fLastFrame == nullptr)
		return {};
	return {fLastFrame, size_t(fBuffers.Width()) * size_t(fBuffers.Height())};
}


void
WaylandOutput::SetViewColor(rgb_color color)
{
	fBackdrop = pixel_word(backdrop_color(color));
}


void
WaylandOutput::Present(const BBitmap& bitmap, BPoint where)
{
	if (!fFailure.empty() || fQuit)
		return;
	if (!bitmap.IsValid()) {
		fFailure = frame_memory_text(bitmap.Bounds());
		return;
	}
	if (fBuffers.Width() != fWidth || fBuffers.Height() != fHeight) {
		fLastFrame = nullptr;
		if (!fBuffers.Fit(fObjects->shm.get(), fWidth, fHeight, fFailure))
			return;
	}
	WaylandBuffers::Buffer* buffer = fBuffers.Free();
	if (buffer == nullptr) {
		fCounts.skipped++;
		return;
	}
	copy_frame(bitmap, where, fBackdrop, buffer->pixels, fWidth, fHeight);

	wl_surface* surface = fObjects->surface.get();
	wl_surface_attach(surface, buffer->buffer, 0, 0);
	const int scale = fFractional != 0 ? 1 : fBufferScale;
	if (scale != fCommittedScale) {
		wl_surface_set_buffer_scale(surface, scale);
		fCommittedScale = scale;
	}
	if (fObjects->viewport != nullptr && fCommittedDestination != fSurfaceSize) {
		wp_viewport_set_destination(
			fObjects->viewport.get(), fSurfaceSize.width, fSurfaceSize.height);
		fCommittedDestination = fSurfaceSize;
	}
	if (fObjects->compositorVersion >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION)
		wl_surface_damage_buffer(surface, 0, 0, fWidth, fHeight);
	else
		wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
	wl_surface_commit(surface);
	buffer->busy = true;
	fLastFrame = buffer->pixels;
	fCounts.committed++;
	// The next wait flushes what could not go out now.
	wl_display_flush(fDisplay.get());
}


WaitResult
WaylandOutput::WaitForTick(Clock::time_point deadline, int stopFd, std::string& error)
{
	for (;;) {
		if (!fFailure.empty()) {
			error = fFailure;
			return WaitResult::kError;
		}
		bool stopped;
		if (!_Dispatch(deadline, stopFd, stopped)) {
			error = _LostText();
			return WaitResult::kError;
		}
		if (stopped || fQuit)
			return WaitResult::kQuit;
		if (fReported != FrameSize{fWidth, fHeight}) {
			fReported = {fWidth, fHeight};
			return WaitResult::kDrawNow;
		}
		if (Clock::now() >= deadline)
			return WaitResult::kTick;
	}
}


bool
WaylandOutput::FinishRun(std::string& error)
{
	if (!fFailure.empty()) {
		error = fFailure;
		return false;
	}
	if (wl_display_roundtrip(fDisplay.get()) >= 0)
		return true;
	error = _LostText();
	return false;
}


bool
WaylandOutput::_Setup(std::string& error)
{
	wl_display* display = fDisplay.get();
	fObjects->registry.reset(wl_display_get_registry(display));
	wl_registry_add_listener(fObjects->registry.get(), &WaylandListeners::kRegistry, this);
	// The globals, then what the bound outputs and seats send at once.
	if (wl_display_roundtrip(display) < 0 || wl_display_roundtrip(display) < 0) {
		error = _LostText();
		return false;
	}
	const bool layer = fPlacement.kind == WaylandPlacement::kBackground
		|| fPlacement.kind == WaylandPlacement::kOverlay;
	const char* missing = nullptr;
	if (fObjects->compositor == nullptr)
		missing = "wl_compositor";
	else if (fObjects->shm == nullptr)
		missing = "wl_shm";
	else if (!layer && fObjects->wmBase == nullptr)
		missing = "xdg_wm_base (xdg-shell)";
	if (missing != nullptr) {
		error = "the Wayland compositor on " + fDisplayName + " has no " + missing;
		return false;
	}
	if (layer && fObjects->layerShell == nullptr) {
		error = "the Wayland compositor on " + fDisplayName
			+ " has no layer shell (zwlr_layer_shell_v1), which "
			+ (fPlacement.kind == WaylandPlacement::kBackground ? "--background" : "--overlay")
			+ " needs";
		return false;
	}

	wl_output* output = nullptr;
	if (!fPlacement.outputName.empty()) {
		std::string names;
		for (const std::unique_ptr<Output>& candidate : fOutputs) {
			if (candidate->name == fPlacement.outputName)
				output = candidate->output.get();
			names += (names.empty() ? "" : ", ") + candidate->name;
		}
		if (output == nullptr) {
			error = "--wl-output: no output named '" + fPlacement.outputName + "' on "
				+ fDisplayName + " (" + (names.empty() ? "none has a name" : "outputs: " + names)
				+ ")";
			return false;
		}
	}

	fObjects->surface.reset(wl_compositor_create_surface(fObjects->compositor.get()));
	wl_surface_add_listener(fObjects->surface.get(), &WaylandListeners::kSurface, this);
	// The fractional scale needs the viewport to map the larger buffer back.
	if (fObjects->fractionalManager != nullptr && fObjects->viewporter != nullptr) {
		fObjects->viewport.reset(
			wp_viewporter_get_viewport(fObjects->viewporter.get(), fObjects->surface.get()));
		fObjects->fractionalScale.reset(wp_fractional_scale_manager_v1_get_fractional_scale(
			fObjects->fractionalManager.get(), fObjects->surface.get()));
		wp_fractional_scale_v1_add_listener(
			fObjects->fractionalScale.get(), &WaylandListeners::kFractionalScale, this);
	}
	_MakeRole(output);
	// Commits with no buffer until the first size is known.
	wl_surface_commit(fObjects->surface.get());
	while (!fConfigured && !fQuit) {
		bool stopped;
		if (!_Dispatch(Clock::time_point::max(), fPlacement.stopFd, stopped)) {
			error = _LostText();
			return false;
		}
		if (stopped) {
			error = "stopped while waiting for the Wayland compositor on " + fDisplayName;
			return false;
		}
	}
	// An own window keeps the screen on while it is shown; a layer surface
	// never does (a wallpaper or an idle daemon's overlay must let it blank).
	if (!layer && fObjects->idleManager != nullptr) {
		fObjects->idleInhibitor.reset(zwp_idle_inhibit_manager_v1_create_inhibitor(
			fObjects->idleManager.get(), fObjects->surface.get()));
	}
	fReported = {fWidth, fHeight};
	return true;
}


void
WaylandOutput::_MakeRole(wl_output* output)
{
	wl_surface* surface = fObjects->surface.get();
	if (fPlacement.kind == WaylandPlacement::kWindow
		|| fPlacement.kind == WaylandPlacement::kFullscreen) {
		fPendingSize = fPlacement.size.value_or(kDefaultWindowSize);
		fObjects->xdgSurface.reset(xdg_wm_base_get_xdg_surface(fObjects->wmBase.get(), surface));
		xdg_surface_add_listener(fObjects->xdgSurface.get(), &WaylandListeners::kXdgSurface, this);
		fObjects->toplevel.reset(xdg_surface_get_toplevel(fObjects->xdgSurface.get()));
		xdg_toplevel* toplevel = fObjects->toplevel.get();
		xdg_toplevel_add_listener(toplevel, &WaylandListeners::kToplevel, this);
		xdg_toplevel_set_title(toplevel, kWaylandAppId);
		xdg_toplevel_set_app_id(toplevel, kWaylandAppId);
		if (fPlacement.kind == WaylandPlacement::kFullscreen)
			xdg_toplevel_set_fullscreen(toplevel, output);
		return;
	}
	const bool overlay = fPlacement.kind == WaylandPlacement::kOverlay;
	fObjects->layerSurface.reset(
		zwlr_layer_shell_v1_get_layer_surface(fObjects->layerShell.get(), surface, output,
			overlay ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND,
			kWaylandAppId));
	zwlr_layer_surface_v1* layerSurface = fObjects->layerSurface.get();
	zwlr_layer_surface_v1_add_listener(layerSurface, &WaylandListeners::kLayerSurface, this);
	// Size 0 on both axes, anchored to all edges: the whole output.
	zwlr_layer_surface_v1_set_size(layerSurface, 0, 0);
	zwlr_layer_surface_v1_set_anchor(layerSurface,
		ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
			| ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
	// -1: not moved by other surfaces' exclusive zones (panels).
	zwlr_layer_surface_v1_set_exclusive_zone(layerSurface, -1);
	zwlr_layer_surface_v1_set_keyboard_interactivity(layerSurface,
		overlay ? ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE
				: ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_NONE);
}


bool
WaylandOutput::_Dispatch(Clock::time_point deadline, int stopFd, bool& stopped)
{
	wl_display* display = fDisplay.get();
	stopped = false;
	while (wl_display_prepare_read(display) != 0) {
		if (wl_display_dispatch_pending(display) < 0)
			return false;
	}
	// A full socket is waited on as well; it drains as the compositor reads.
	short events = POLLIN;
	if (wl_display_flush(display) < 0) {
		if (errno != EAGAIN) {
			wl_display_cancel_read(display);
			return false;
		}
		events |= POLLOUT;
	}
	pollfd fds[2] = {{wl_display_get_fd(display), events, 0}, {stopFd, POLLIN, 0}};
	const int count = poll(fds, stopFd >= 0 ? 2 : 1, poll_timeout(deadline));
	if (count < 0 && errno != EINTR) {
		wl_display_cancel_read(display);
		return false;
	}
	if (count > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
		if (wl_display_read_events(display) < 0)
			return false;
	} else
		wl_display_cancel_read(display);
	if (wl_display_dispatch_pending(display) < 0)
		return false;
	stopped = count > 0 && stopFd >= 0 && fds[1].revents != 0;
	return true;
}


std::string
WaylandOutput::_LostText() const
{
	const int code = wl_display_get_error(fDisplay.get());
	std::string text = "lost the connection to the Wayland display " + fDisplayName;
	if (code == EPROTO)
		text += " (a protocol error)";
	else if (code != 0)
		text += std::string(" (") + std::strerror(code) + ")";
	return text;
}


const WaylandOutput::Output*
WaylandOutput::_ChosenOutput() const
{
	for (const std::unique_ptr<Output>& output : fOutputs) {
		if (output->name == fPlacement.outputName || fOutputs.size() == 1)
			return output.get();
	}
	return nullptr;
}


int
WaylandOutput::_IntegerScale() const
{
	int scale = 0;
	for (const std::unique_ptr<Output>& output : fOutputs) {
		if (std::find(fEntered.begin(), fEntered.end(), output->output.get()) != fEntered.end())
			scale = std::max(scale, output->scale);
	}
	if (scale != 0)
		return scale;
	// Before the surface is on any output: the one it is to go on.
	const Output* output = _ChosenOutput();
	return output != nullptr ? output->scale : 1;
}


void
WaylandOutput::_UpdateSize()
{
	fBufferScale = _IntegerScale();
	if (!fConfigured)
		return;
	if (fFractional != 0 && fObjects->viewport != nullptr) {
		// Rounded half away from zero, as the protocol asks.
		fWidth = std::max(
			1, int(std::lround(double(fSurfaceSize.width) * fFractional / kFractionalDenominator)));
		fHeight = std::max(1,
			int(std::lround(double(fSurfaceSize.height) * fFractional / kFractionalDenominator)));
	} else {
		fWidth = fSurfaceSize.width * fBufferScale;
		fHeight = fSurfaceSize.height * fBufferScale;
	}
}


void
WaylandOutput::_Configure(int width, int height)
{
	// 0: the client's choice (a window); the size it has, else its first.
	// A full-screen window's first configure may come before the compositor
	// has made it full screen: it starts at the output's size then, so that
	// the first frame is not drawn at another size and drawn again.
	if (width <= 0 || height <= 0) {
		FrameSize fallback
			= fConfigured ? fSurfaceSize : fPlacement.size.value_or(kDefaultWindowSize);
		const Output* output = _ChosenOutput();
		if (!fConfigured && fPlacement.kind == WaylandPlacement::kFullscreen && output != nullptr
			&& output->mode.width > 0 && output->mode.height > 0) {
			fallback = {output->mode.width / output->scale, output->mode.height / output->scale};
		}
		width = width > 0 ? width : fallback.width;
		height = height > 0 ? height : fallback.height;
	}
	fSurfaceSize = {std::min(width, kMaxFrameSide), std::min(height, kMaxFrameSide)};
	fConfigured = true;
	_UpdateSize();
}


void
WaylandOutput::_Global(uint32_t name, const char* interface, uint32_t version)
{
	wl_registry* registry = fObjects->registry.get();
	const auto bind = [&](const wl_interface& type, uint32_t wanted) {
		return wl_registry_bind(registry, name, &type, lower_version(version, wanted));
	};
	const std::string_view kind = interface;
	if (kind == wl_compositor_interface.name) {
		fObjects->compositorVersion = lower_version(version, kCompositorVersion);
		fObjects->compositor.reset(
			static_cast<wl_compositor*>(bind(wl_compositor_interface, kCompositorVersion)));
	} else if (kind == wl_shm_interface.name)
		fObjects->shm.reset(static_cast<wl_shm*>(bind(wl_shm_interface, 1)));
	else if (kind == xdg_wm_base_interface.name) {
		fObjects->wmBase.reset(static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface, 1)));
		xdg_wm_base_add_listener(fObjects->wmBase.get(), &WaylandListeners::kWmBase, this);
	} else if (kind == zwlr_layer_shell_v1_interface.name) {
		fObjects->layerShell.reset(static_cast<zwlr_layer_shell_v1*>(
			bind(zwlr_layer_shell_v1_interface, kLayerShellVersion)));
	} else if (kind == wp_viewporter_interface.name)
		fObjects->viewporter.reset(static_cast<wp_viewporter*>(bind(wp_viewporter_interface, 1)));
	else if (kind == wp_fractional_scale_manager_v1_interface.name) {
		fObjects->fractionalManager.reset(static_cast<wp_fractional_scale_manager_v1*>(
			bind(wp_fractional_scale_manager_v1_interface, 1)));
	} else if (kind == zwp_idle_inhibit_manager_v1_interface.name) {
		fObjects->idleManager.reset(static_cast<zwp_idle_inhibit_manager_v1*>(
			bind(zwp_idle_inhibit_manager_v1_interface, 1)));
	} else if (kind == wl_output_interface.name) {
		auto output = std::make_unique<Output>();
		output->owner = this;
		output->globalName = name;
		output->output.reset(static_cast<wl_output*>(bind(wl_output_interface, kOutputVersion)));
		wl_output_add_listener(output->output.get(), &WaylandListeners::kOutput, output.get());
		fOutputs.push_back(std::move(output));
	} else if (kind == wl_seat_interface.name) {
		auto seat = std::make_unique<Seat>();
		seat->owner = this;
		seat->globalName = name;
		seat->seat.reset(static_cast<wl_seat*>(bind(wl_seat_interface, kSeatVersion)));
		wl_seat_add_listener(seat->seat.get(), &WaylandListeners::kSeat, seat.get());
		fSeats.push_back(std::move(seat));
	}
}


void
WaylandOutput::_GlobalRemove(uint32_t name)
{
	for (const std::unique_ptr<Output>& output : fOutputs) {
		if (output->globalName == name)
			std::erase(fEntered, output->output.get());
	}
	std::erase_if(fOutputs, [name](const auto& output) { return output->globalName == name; });
	std::erase_if(fSeats, [name](const auto& seat) { return seat->globalName == name; });
	_UpdateSize();
}


void
WaylandOutput::_SeatCapabilities(Seat& seat, uint32_t capabilities)
{
	const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
	if (keyboard && seat.keyboard == nullptr) {
		seat.keyboard.reset(wl_seat_get_keyboard(seat.seat.get()));
		wl_keyboard_add_listener(seat.keyboard.get(), &WaylandListeners::kKeyboard, this);
	} else if (!keyboard)
		seat.keyboard.reset();
	// Only the overlay ends on a button.
	const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0
		&& fPlacement.kind == WaylandPlacement::kOverlay;
	if (pointer && seat.pointer == nullptr) {
		seat.pointer.reset(wl_seat_get_pointer(seat.seat.get()));
		wl_pointer_add_listener(seat.pointer.get(), &WaylandListeners::kPointer, this);
	} else if (!pointer)
		seat.pointer.reset();
}


void
WaylandOutput::_Key(uint32_t key, uint32_t state)
{
	if (state != WL_KEYBOARD_KEY_STATE_PRESSED)
		return;
	if (fPlacement.kind == WaylandPlacement::kOverlay) {
		fQuit = true;
		return;
	}
	const xkb_keysym_t symbol = fKeyboard.Symbol(key);
	if (symbol == XKB_KEY_Escape || symbol == XKB_KEY_q)
		fQuit = true;
}


void
WaylandOutput::_Button(uint32_t state)
{
	if (state == WL_POINTER_BUTTON_STATE_PRESSED)
		fQuit = true;
}

} // namespace host
