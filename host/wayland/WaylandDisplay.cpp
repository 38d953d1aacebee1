#include "host/wayland/WaylandDisplay.h"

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


namespace host {

namespace {

// The versions the host speaks; a compositor's lower ones are taken as they are.
constexpr uint32_t kCompositorVersion = 4; // damage_buffer
constexpr uint32_t kOutputVersion = 4; // name
constexpr uint32_t kSeatVersion = 5;
constexpr uint32_t kLayerShellVersion = 4;


// Milliseconds until `deadline`, rounded up so that a wait never ends early;
// -1 for none.
int
poll_timeout(Clock::time_point deadline)
{
	if (deadline == Clock::time_point::max())
		return -1;
	const Clock::time_point now = Clock::now();
	if (deadline <= now)
		return 0;
	const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
	return int(std::min<decltype(milliseconds)>(milliseconds, INT_MAX));
}

} // namespace


struct WaylandDisplay::Seat
{
	WaylandDisplay* owner = nullptr;
	uint32_t globalName = 0;
	WaylandObject<wl_seat, wl_seat_destroy> seat;
	WaylandObject<wl_keyboard, wl_keyboard_destroy> keyboard;
	WaylandObject<wl_pointer, wl_pointer_destroy> pointer;
};


struct WaylandDisplay::Globals
{
	WaylandObject<wl_registry, wl_registry_destroy> registry;
	WaylandObject<wl_compositor, wl_compositor_destroy> compositor;
	uint32_t compositorVersion = 0;
	WaylandObject<wl_shm, wl_shm_destroy> shm;
	WaylandObject<xdg_wm_base, xdg_wm_base_destroy> wmBase;
	WaylandObject<zwlr_layer_shell_v1, zwlr_layer_shell_v1_destroy> layerShell;
	WaylandObject<wp_viewporter, wp_viewporter_destroy> viewporter;
	WaylandObject<wp_fractional_scale_manager_v1, wp_fractional_scale_manager_v1_destroy>
		fractionalManager;
	WaylandObject<zwp_idle_inhibit_manager_v1, zwp_idle_inhibit_manager_v1_destroy> idleManager;
};


// The listeners of every interface the display binds, at the versions it
// binds them: the compositor may send every event of those.
struct WaylandDisplayListeners
{
	using Output = WaylandDisplay::Output;
	using Seat = WaylandDisplay::Seat;

	static WaylandDisplay& Owner(void* data) { return *static_cast<WaylandDisplay*>(data); }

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
				output.owner->_OutputDone(output);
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
		.enter = [](void* data, wl_pointer*, uint32_t, wl_surface*, wl_fixed_t x,
					 wl_fixed_t y) { Owner(data)._PointerAt(x, y, true); },
		.leave = [](void*, wl_pointer*, uint32_t, wl_surface*) {},
		.motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x,
					  wl_fixed_t y) { Owner(data)._PointerAt(x, y, false); },
		.button = [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t,
					  uint32_t state) { Owner(data)._Button(state); },
		.axis = [](void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {},
		.frame = [](void*, wl_pointer*) {},
		.axis_source = [](void*, wl_pointer*, uint32_t) {},
		.axis_stop = [](void*, wl_pointer*, uint32_t, uint32_t) {},
		.axis_discrete = [](void*, wl_pointer*, uint32_t, int32_t) {},
		.axis_value120 = nullptr,
	};

	static constexpr xdg_wm_base_listener kWmBase = {
		.ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
	};
};


WaylandDisplay::WaylandDisplay(WaylandDisplayPointer display, Ending ending) :
	fDisplay(std::move(display)),
	fEnding(ending),
	fName(DisplayName("")),
	fGlobals(std::make_unique<Globals>())
{
}


// The seats and outputs first, then the globals, then the connection.
WaylandDisplay::~WaylandDisplay()
{
	fSeats.clear();
	fOutputs.clear();
	fGlobals.reset();
}


void
WaylandDisplay::DestroyOutput(wl_output* output)
{
	wl_output_destroy(output);
}


WaylandDisplayPointer
WaylandDisplay::Connect(const std::string& name)
{
	return WaylandDisplayPointer(wl_display_connect(name.empty() ? nullptr : name.c_str()));
}


std::string
WaylandDisplay::DisplayName(const std::string& name)
{
	if (!name.empty())
		return name;
	const char* variable = std::getenv("WAYLAND_DISPLAY");
	return variable != nullptr && *variable != '\0' ? variable : "wayland-0";
}


std::unique_ptr<WaylandDisplay>
WaylandDisplay::Open(WaylandDisplayPointer display, Ending ending, std::string& error)
{
	std::unique_ptr<WaylandDisplay> result(new WaylandDisplay(std::move(display), ending));
	wl_display* connection = result->Get();
	Globals& globals = *result->fGlobals;
	globals.registry.reset(wl_display_get_registry(connection));
	wl_registry_add_listener(
		globals.registry.get(), &WaylandDisplayListeners::kRegistry, result.get());
	// The globals, then what the bound outputs and seats send at once.
	if (wl_display_roundtrip(connection) < 0 || wl_display_roundtrip(connection) < 0) {
		error = result->LostText();
		return nullptr;
	}
	const char* missing = nullptr;
	if (globals.compositor == nullptr)
		missing = "wl_compositor";
	else if (globals.shm == nullptr)
		missing = "wl_shm";
	if (missing != nullptr) {
		error = "the Wayland compositor on " + result->fName + " has no " + missing;
		return nullptr;
	}
	return result;
}


std::string
WaylandDisplay::LostText() const
{
	const int code = wl_display_get_error(fDisplay.get());
	std::string text = "lost the connection to the Wayland display " + fName;
	if (code == EPROTO)
		text += " (a protocol error)";
	else if (code != 0)
		text += std::string(" (") + std::strerror(code) + ")";
	return text;
}


wl_compositor*
WaylandDisplay::Compositor() const
{
	return fGlobals->compositor.get();
}


uint32_t
WaylandDisplay::CompositorVersion() const
{
	return fGlobals->compositorVersion;
}


wl_shm*
WaylandDisplay::Shm() const
{
	return fGlobals->shm.get();
}


xdg_wm_base*
WaylandDisplay::WmBase() const
{
	return fGlobals->wmBase.get();
}


zwlr_layer_shell_v1*
WaylandDisplay::LayerShell() const
{
	return fGlobals->layerShell.get();
}


wp_viewporter*
WaylandDisplay::Viewporter() const
{
	return fGlobals->viewporter.get();
}


wp_fractional_scale_manager_v1*
WaylandDisplay::FractionalManager() const
{
	return fGlobals->fractionalManager.get();
}


zwp_idle_inhibit_manager_v1*
WaylandDisplay::IdleManager() const
{
	return fGlobals->idleManager.get();
}


const WaylandDisplay::Output*
WaylandDisplay::Find(const wl_output* output) const
{
	for (const std::unique_ptr<Output>& candidate : fOutputs) {
		if (candidate->output.get() == output)
			return candidate.get();
	}
	return nullptr;
}


std::string
WaylandDisplay::OutputNames() const
{
	std::string names;
	for (const std::unique_ptr<Output>& output : fOutputs)
		names += (names.empty() ? "" : ", ") + output->name;
	return names;
}


void
WaylandDisplay::AddListener(const OutputListener* listener)
{
	fListeners.push_back(listener);
}


void
WaylandDisplay::RemoveListener(const OutputListener* listener)
{
	std::erase(fListeners, listener);
}


bool
WaylandDisplay::Dispatch(Clock::time_point deadline, int stopFd, bool& stopped)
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


void
WaylandDisplay::_Global(uint32_t name, const char* interface, uint32_t version)
{
	wl_registry* registry = fGlobals->registry.get();
	const auto bind = [&](const wl_interface& type, uint32_t wanted) {
		return wl_registry_bind(registry, name, &type, std::min(version, wanted));
	};
	Globals& globals = *fGlobals;
	const std::string_view kind = interface;
	if (kind == wl_compositor_interface.name) {
		globals.compositorVersion = std::min(version, kCompositorVersion);
		globals.compositor.reset(
			static_cast<wl_compositor*>(bind(wl_compositor_interface, kCompositorVersion)));
	} else if (kind == wl_shm_interface.name)
		globals.shm.reset(static_cast<wl_shm*>(bind(wl_shm_interface, 1)));
	else if (kind == xdg_wm_base_interface.name) {
		globals.wmBase.reset(static_cast<xdg_wm_base*>(bind(xdg_wm_base_interface, 1)));
		xdg_wm_base_add_listener(globals.wmBase.get(), &WaylandDisplayListeners::kWmBase, this);
	} else if (kind == zwlr_layer_shell_v1_interface.name) {
		globals.layerShell.reset(static_cast<zwlr_layer_shell_v1*>(
			bind(zwlr_layer_shell_v1_interface, kLayerShellVersion)));
	} else if (kind == wp_viewporter_interface.name)
		globals.viewporter.reset(static_cast<wp_viewporter*>(bind(wp_viewporter_interface, 1)));
	else if (kind == wp_fractional_scale_manager_v1_interface.name) {
		globals.fractionalManager.reset(static_cast<wp_fractional_scale_manager_v1*>(
			bind(wp_fractional_scale_manager_v1_interface, 1)));
	} else if (kind == zwp_idle_inhibit_manager_v1_interface.name) {
		globals.idleManager.reset(static_cast<zwp_idle_inhibit_manager_v1*>(
			bind(zwp_idle_inhibit_manager_v1_interface, 1)));
	} else if (kind == wl_output_interface.name) {
		auto output = std::make_unique<Output>();
		output->owner = this;
		output->globalName = name;
		output->output.reset(static_cast<wl_output*>(bind(wl_output_interface, kOutputVersion)));
		wl_output_add_listener(
			output->output.get(), &WaylandDisplayListeners::kOutput, output.get());
		fOutputs.push_back(std::move(output));
	} else if (kind == wl_seat_interface.name) {
		auto seat = std::make_unique<Seat>();
		seat->owner = this;
		seat->globalName = name;
		seat->seat.reset(static_cast<wl_seat*>(bind(wl_seat_interface, kSeatVersion)));
		wl_seat_add_listener(seat->seat.get(), &WaylandDisplayListeners::kSeat, seat.get());
		fSeats.push_back(std::move(seat));
	}
}


void
WaylandDisplay::_GlobalRemove(uint32_t name)
{
	for (const std::unique_ptr<Output>& output : fOutputs) {
		if (output->globalName != name)
			continue;
		// A copy: a listener may remove itself while it is told.
		const std::vector<const OutputListener*> listeners = fListeners;
		for (const OutputListener* listener : listeners) {
			if (std::find(fListeners.begin(), fListeners.end(), listener) != fListeners.end())
				listener->removed(*output);
		}
	}
	std::erase_if(fOutputs, [name](const auto& output) { return output->globalName == name; });
	std::erase_if(fSeats, [name](const auto& seat) { return seat->globalName == name; });
}


void
WaylandDisplay::_OutputDone(Output& output)
{
	output.scale = output.pendingScale;
	const std::vector<const OutputListener*> listeners = fListeners;
	for (const OutputListener* listener : listeners) {
		if (std::find(fListeners.begin(), fListeners.end(), listener) != fListeners.end())
			listener->changed(output);
	}
}


void
WaylandDisplay::_SeatCapabilities(Seat& seat, uint32_t capabilities)
{
	const bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
	if (keyboard && seat.keyboard == nullptr) {
		seat.keyboard.reset(wl_seat_get_keyboard(seat.seat.get()));
		wl_keyboard_add_listener(seat.keyboard.get(), &WaylandDisplayListeners::kKeyboard, this);
	} else if (!keyboard)
		seat.keyboard.reset();
	// Only the overlay ends on the pointer.
	const bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0 && fEnding == kAnyInput;
	if (pointer && seat.pointer == nullptr) {
		seat.pointer.reset(wl_seat_get_pointer(seat.seat.get()));
		wl_pointer_add_listener(seat.pointer.get(), &WaylandDisplayListeners::kPointer, this);
	} else if (!pointer)
		seat.pointer.reset();
}


void
WaylandDisplay::_Key(uint32_t key, uint32_t state)
{
	if (state != WL_KEYBOARD_KEY_STATE_PRESSED)
		return;
	if (fEnding == kAnyInput) {
		fInputEnded = true;
		return;
	}
	const xkb_keysym_t symbol = fKeyboard.Symbol(key);
	if (symbol == XKB_KEY_Escape || symbol == XKB_KEY_q)
		fInputEnded = true;
}


void
WaylandDisplay::_Button(uint32_t state)
{
	if (state == WL_POINTER_BUTTON_STATE_PRESSED)
		fInputEnded = true;
}


void
WaylandDisplay::_PointerAt(wl_fixed_t x, wl_fixed_t y, bool entered)
{
	const double column = wl_fixed_to_double(x);
	const double row = wl_fixed_to_double(y);
	// Where it entered counts from there: a surface that appears under a
	// resting pointer is entered without any motion.
	if (entered) {
		fPointerX = column;
		fPointerY = row;
		return;
	}
	if (std::abs(column - fPointerX) > kPointerSlack || std::abs(row - fPointerY) > kPointerSlack)
		fInputEnded = true;
}

} // namespace host
