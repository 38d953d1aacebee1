#include "host/wayland/WaylandOutput.h"

#include "host/common/WindowSize.h"

#include <Bitmap.h>

#include <BitmapPrivate.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include <fractional-scale-v1-client-protocol.h>
#include <idle-inhibit-unstable-v1-client-protocol.h>
#include <viewporter-client-protocol.h>
#include <wlr-layer-shell-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>


using BPrivate::BitmapPrivate;


namespace host {

namespace {

// wp-fractional-scale's scales are in 120ths.
constexpr uint32_t kFractionalDenominator = 120;


// The smallest rectangle that holds both; an invalid one (none) adds
// nothing.
BRect
unite(BRect a, BRect b)
{
	if (!a.IsValid())
		return b;
	return b.IsValid() ? a | b : a;
}


// XRGB8888's X byte is the bitmap's zero; weston's pixman renderer takes it
// for alpha (its own weston-simple-shm draws a cross of such pixels to show
// that) and shows such a window white, so the buffer's words have it set.
constexpr uint32 kOpaque = 0xff000000;


void
copy_opaque(uint32* target, const uint32* source, size_t count)
{
	for (size_t index = 0; index < count; index++)
		target[index] = source[index] | kOpaque;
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
		copy_opaque(target, source, size_t(width) * size_t(height));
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
		copy_opaque(line + from,
			source + size_t(sourceRow) * size_t(sourceWidth) + size_t(from - left),
			size_t(to - from));
		std::fill(line + to, line + width, backdrop);
	}
}


// The bitmap's pixels that fall into the buffer, at `where`, over what the
// buffer holds there.
void
copy_over(const BBitmap& bitmap, BPoint where, uint32* target, int width, int height)
{
	const auto* source = static_cast<const uint32*>(bitmap.Bits());
	const int sourceWidth = BitmapPrivate::PixelWidth(bitmap);
	const int left = int(std::lround(where.x));
	const int top = int(std::lround(where.y));
	const int from = std::clamp(left, 0, width);
	const int to = std::clamp(left + sourceWidth, from, width);
	const int first = std::clamp(top, 0, height);
	const int last = std::clamp(top + BitmapPrivate::PixelHeight(bitmap), first, height);
	for (int row = first; row < last && from < to; row++) {
		copy_opaque(target + size_t(row) * size_t(width) + size_t(from),
			source + size_t(row - top) * size_t(sourceWidth) + size_t(from - left),
			size_t(to - from));
	}
}

} // namespace


// Declared in the order of their making, so that they go in the reverse
// one: the surface's roles before the surface.
struct WaylandOutput::Objects
{
	WaylandObject<wl_surface, wl_surface_destroy> surface;
	WaylandObject<wp_viewport, wp_viewport_destroy> viewport;
	WaylandObject<wp_fractional_scale_v1, wp_fractional_scale_v1_destroy> fractionalScale;
	WaylandObject<xdg_surface, xdg_surface_destroy> xdgSurface;
	WaylandObject<xdg_toplevel, xdg_toplevel_destroy> toplevel;
	WaylandObject<zwlr_layer_surface_v1, zwlr_layer_surface_v1_destroy> layerSurface;
	WaylandObject<zwp_idle_inhibitor_v1, zwp_idle_inhibitor_v1_destroy> idleInhibitor;
	WaylandObject<wl_callback, wl_callback_destroy> frameCallback;
};


// The listeners of the surface's objects, at the versions they are made:
// the compositor may send every event of those.
struct WaylandListeners
{
	static WaylandOutput& Owner(void* data) { return *static_cast<WaylandOutput*>(data); }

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

	static constexpr wl_callback_listener kFrame = {
		.done = [](void* data, wl_callback*, uint32_t) { Owner(data)._FrameDone(); },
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
		.close = [](void* data, xdg_toplevel*) { Owner(data).fClosed = true; },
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
		.closed = [](void* data, zwlr_layer_surface_v1*) { Owner(data).fClosed = true; },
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


bool
chosen_outputs(const WaylandDisplay& display, const std::vector<std::string>& names,
	std::vector<const WaylandDisplay::Output*>& outputs, std::string& error)
{
	outputs.clear();
	for (const auto& output : display.Outputs()) {
		if (names.empty())
			outputs.push_back(output.get());
	}
	for (const std::string& name : names) {
		const auto& all = display.Outputs();
		const auto found = std::find_if(
			all.begin(), all.end(), [&name](const auto& output) { return output->name == name; });
		if (found == all.end()) {
			const std::string known = display.OutputNames();
			error = "--wl-output: no output named '" + name + "' on " + display.Name() + " ("
				+ (known.empty() ? "none has a name" : "outputs: " + known) + ")";
			return false;
		}
		outputs.push_back(found->get());
	}
	return true;
}


WaylandOutput::WaylandOutput(WaylandDisplay& display, const WaylandPlacement& placement,
	const WaylandDisplay::Output* output) :
	fDisplay(display),
	fPlacement(placement),
	fOutput(output),
	fObjects(std::make_unique<Objects>()),
	fBackdrop(kOpaque)
{
	fOutputListener.changed = [this](WaylandDisplay::Output&) { _UpdateSize(); };
	fOutputListener.removed = [this](WaylandDisplay::Output& gone) {
		std::erase(fEntered, gone.output.get());
		if (fOutput == &gone)
			fOutput = nullptr;
		_UpdateSize();
	};
	fDisplay.AddListener(&fOutputListener);
}


WaylandOutput::~WaylandOutput()
{
	fDisplay.RemoveListener(&fOutputListener);
	fObjects.reset();
}


std::unique_ptr<WaylandOutput>
WaylandOutput::Open(
	WaylandDisplayPointer display, const WaylandPlacement& placement, std::string& error)
{
	std::unique_ptr<WaylandDisplay> shared
		= WaylandDisplay::Open(std::move(display), placement.Ending(), error);
	if (shared == nullptr)
		return nullptr;
	std::vector<const WaylandDisplay::Output*> outputs;
	if (!chosen_outputs(*shared, placement.outputNames, outputs, error))
		return nullptr;
	const WaylandDisplay::Output* output = placement.outputNames.empty() ? nullptr : outputs[0];
	std::unique_ptr<WaylandOutput> result = Open(*shared, placement, output, error);
	if (result != nullptr)
		result->fOwnedDisplay = std::move(shared);
	return result;
}


std::unique_ptr<WaylandOutput>
WaylandOutput::Open(WaylandDisplay& display, const WaylandPlacement& placement,
	const WaylandDisplay::Output* output, std::string& error)
{
	std::unique_ptr<WaylandOutput> result(new WaylandOutput(display, placement, output));
	if (!result->_Setup(error))
		return nullptr;
	return result;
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
	fBackdrop = pixel_word(backdrop_color(color)) | kOpaque;
}


void
WaylandOutput::Present(const BBitmap& bitmap, BPoint where)
{
	_Draw(bitmap, where, nullptr);
}


void
WaylandOutput::PresentPart(const BBitmap& bitmap, BPoint where, BRect part)
{
	_Draw(bitmap, where, &part);
}


void
WaylandOutput::_Draw(const BBitmap& bitmap, BPoint where, const BRect* part)
{
	if (!fFailure.empty() || fClosed)
		return;
	if (!bitmap.IsValid()) {
		fFailure = frame_memory_text(bitmap.Bounds());
		return;
	}
	const BRect whole(0, 0, float(fWidth - 1), float(fHeight - 1));
	if (fFrameStarted) {
		// Over the tick's frame, unless that was skipped.
		if (fDrawn != nullptr) {
			copy_over(bitmap, where, fDrawn->pixels, fWidth, fHeight);
			fDamage = unite(fDamage, pixel_area(bitmap, where) & whole);
		}
		return;
	}
	fFrameStarted = true;
	// What the compositor shows changes here, whether this frame is shown
	// or skipped.
	fDamage = unite(fDamage, part != nullptr ? part->OffsetByCopy(where.x, where.y) : whole);
	if (fBuffers.Width() != fWidth || fBuffers.Height() != fHeight) {
		fLastFrame = nullptr;
		if (!fBuffers.Fit(fDisplay.Shm(), fWidth, fHeight, fFailure))
			return;
		fDamage = whole;
	}
	fDrawn = fBuffers.Free();
	if (fDrawn == nullptr) {
		fCounts.skipped++;
		return;
	}
	copy_frame(bitmap, where, fBackdrop, fDrawn->pixels, fWidth, fHeight);
}


void
WaylandOutput::Commit()
{
	WaylandBuffers::Buffer* buffer = std::exchange(fDrawn, nullptr);
	fFrameStarted = false;
	if (buffer == nullptr || !fFailure.empty() || fClosed)
		return;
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
	const BRect damage = fDamage & BRect(0, 0, float(fWidth - 1), float(fHeight - 1));
	if (fDisplay.CompositorVersion() >= WL_SURFACE_DAMAGE_BUFFER_SINCE_VERSION) {
		if (damage.IsValid()) {
			wl_surface_damage_buffer(surface, int32_t(damage.left), int32_t(damage.top),
				int32_t(damage.Width()) + 1, int32_t(damage.Height()) + 1);
		}
	} else
		wl_surface_damage(surface, 0, 0, INT32_MAX, INT32_MAX);
	// The next tick waits for the compositor's word that this one is shown.
	fObjects->frameCallback.reset(wl_surface_frame(surface));
	wl_callback_add_listener(fObjects->frameCallback.get(), &WaylandListeners::kFrame, this);
	fFrameDue = false;
	wl_surface_commit(surface);
	buffer->busy = true;
	fLastFrame = buffer->pixels;
	fLastDamage = damage;
	fDamage = BRect();
	fCounts.committed++;
	// The next wait flushes what could not go out now.
	wl_display_flush(fDisplay.Get());
}


bool
WaylandOutput::Due(Clock::time_point deadline) const
{
	return _Ready() && (Resized() || Clock::now() >= deadline);
}


Clock::time_point
WaylandOutput::WakeAt(Clock::time_point deadline) const
{
	if (!_Ready())
		return Clock::time_point::max();
	return Resized() ? Clock::time_point::min() : deadline;
}


bool
WaylandOutput::_Ready() const
{
	// A frame that found every buffer held would only be skipped: a release
	// comes as an event, and ends the wait.
	const bool sized = fBuffers.Width() == fWidth && fBuffers.Height() == fHeight;
	return fFrameDue && (!sized || fBuffers.HasFree());
}


void
WaylandOutput::_FrameDone()
{
	fObjects->frameCallback.reset();
	fFrameDue = true;
	fCounts.callbacks++;
}


WaitResult
WaylandOutput::WaitForTick(Clock::time_point deadline, int stopFd, std::string& error)
{
	Commit();
	for (;;) {
		if (!fFailure.empty()) {
			error = fFailure;
			return WaitResult::kError;
		}
		if (fClosed || fDisplay.InputEnded())
			return WaitResult::kQuit;
		if (Due(deadline)) {
			if (!Resized())
				return WaitResult::kTick;
			ResizeSeen();
			return WaitResult::kDrawNow;
		}
		bool stopped;
		if (!fDisplay.Dispatch(WakeAt(deadline), stopFd, stopped)) {
			error = fDisplay.LostText();
			return WaitResult::kError;
		}
		if (stopped)
			return WaitResult::kQuit;
	}
}


bool
WaylandOutput::FinishRun(std::string& error)
{
	Commit();
	if (!fFailure.empty()) {
		error = fFailure;
		return false;
	}
	if (wl_display_roundtrip(fDisplay.Get()) >= 0)
		return true;
	error = fDisplay.LostText();
	return false;
}


bool
WaylandOutput::_Setup(std::string& error)
{
	const bool layer = fPlacement.LayerMode();
	if (!layer && fDisplay.WmBase() == nullptr) {
		error = "the Wayland compositor on " + fDisplay.Name() + " has no xdg_wm_base (xdg-shell)";
		return false;
	}
	if (layer && fDisplay.LayerShell() == nullptr) {
		error = "the Wayland compositor on " + fDisplay.Name()
			+ " has no layer shell (zwlr_layer_shell_v1), which "
			+ (fPlacement.kind == WaylandPlacement::kBackground ? "--background" : "--overlay")
			+ " needs";
		return false;
	}

	fObjects->surface.reset(wl_compositor_create_surface(fDisplay.Compositor()));
	wl_surface_add_listener(fObjects->surface.get(), &WaylandListeners::kSurface, this);
	// The fractional scale needs the viewport to map the larger buffer back.
	if (fDisplay.FractionalManager() != nullptr && fDisplay.Viewporter() != nullptr) {
		fObjects->viewport.reset(
			wp_viewporter_get_viewport(fDisplay.Viewporter(), fObjects->surface.get()));
		fObjects->fractionalScale.reset(wp_fractional_scale_manager_v1_get_fractional_scale(
			fDisplay.FractionalManager(), fObjects->surface.get()));
		wp_fractional_scale_v1_add_listener(
			fObjects->fractionalScale.get(), &WaylandListeners::kFractionalScale, this);
	}
	_MakeRole();
	// Commits with no buffer until the first size is known.
	wl_surface_commit(fObjects->surface.get());
	while (!fConfigured && !fClosed) {
		bool stopped;
		if (!fDisplay.Dispatch(Clock::time_point::max(), fPlacement.stopFd, stopped)) {
			error = fDisplay.LostText();
			return false;
		}
		if (stopped) {
			error = "stopped while waiting for the Wayland compositor on " + fDisplay.Name();
			return false;
		}
	}
	// An own window keeps the screen on while it is shown; a layer surface
	// never does (a wallpaper or an idle daemon's overlay must let it blank).
	if (!layer && fDisplay.IdleManager() != nullptr) {
		fObjects->idleInhibitor.reset(zwp_idle_inhibit_manager_v1_create_inhibitor(
			fDisplay.IdleManager(), fObjects->surface.get()));
	}
	ResizeSeen();
	return true;
}


void
WaylandOutput::_MakeRole()
{
	wl_surface* surface = fObjects->surface.get();
	wl_output* output = fOutput != nullptr ? fOutput->output.get() : nullptr;
	if (!fPlacement.LayerMode()) {
		const WaylandDisplay::Output* sizing = _SizingOutput();
		// As on X11: 1024x768, at most nine tenths of the output.
		fWindowSize = fPlacement.size.value_or(sizing != nullptr
				? default_window_size(kDefaultDpi, sizing->mode.width / sizing->scale,
					sizing->mode.height / sizing->scale)
				: kDefaultFrameSize);
		fPendingSize = fWindowSize;
		fObjects->xdgSurface.reset(xdg_wm_base_get_xdg_surface(fDisplay.WmBase(), surface));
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
		zwlr_layer_shell_v1_get_layer_surface(fDisplay.LayerShell(), surface, output,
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


const WaylandDisplay::Output*
WaylandOutput::_SizingOutput() const
{
	const auto& outputs = fDisplay.Outputs();
	const WaylandDisplay::Output* output
		= fOutput != nullptr ? fOutput : (outputs.size() == 1 ? outputs[0].get() : nullptr);
	return output != nullptr && output->mode.width > 0 && output->mode.height > 0 ? output
																				  : nullptr;
}


int
WaylandOutput::_IntegerScale() const
{
	int scale = 0;
	for (const wl_output* entered : fEntered) {
		if (const WaylandDisplay::Output* output = fDisplay.Find(entered))
			scale = std::max(scale, output->scale);
	}
	if (scale != 0)
		return scale;
	// Before the surface is on any output: the one it is to go on.
	const WaylandDisplay::Output* output = _SizingOutput();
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
		FrameSize fallback = fConfigured ? fSurfaceSize : fWindowSize;
		const WaylandDisplay::Output* output = _SizingOutput();
		if (!fConfigured && fPlacement.kind == WaylandPlacement::kFullscreen && output != nullptr) {
			fallback = {output->mode.width / output->scale, output->mode.height / output->scale};
		}
		width = width > 0 ? width : fallback.width;
		height = height > 0 ? height : fallback.height;
	}
	fSurfaceSize = {std::clamp(width, 1, kMaxFrameSide), std::clamp(height, 1, kMaxFrameSide)};
	fConfigured = true;
	_UpdateSize();
}

} // namespace host
