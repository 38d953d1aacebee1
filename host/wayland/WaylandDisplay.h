// The host's connection to a Wayland compositor: its globals, its outputs as
// they come and go, and the input that ends a run, shared by every surface of
// the host (WaylandOutput).
#ifndef HOST_WAYLAND_WAYLAND_DISPLAY_H
#define HOST_WAYLAND_WAYLAND_DISPLAY_H

#include "host/common/FrameSize.h"
#include "host/common/FrameTarget.h"
#include "host/wayland/WaylandKeyboard.h"
#include "host/wayland/WaylandObject.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wayland-client.h>

struct xdg_wm_base;
struct zwlr_layer_shell_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zwp_idle_inhibit_manager_v1;


namespace host {

using WaylandDisplayPointer = WaylandObject<wl_display, wl_display_disconnect>;


class WaylandDisplay
{
public:
	// What input ends the run.
	enum Ending {
		// Escape or q, the own window's keys.
		kEscapeOrQ,
		// Any key or button, or the pointer moved beyond kPointerSlack: the
		// overlay, for idle daemons.
		kAnyInput
	};

	// How far the pointer may move (in surface pixels, on either axis) from
	// where it entered before kAnyInput ends the run, as XScreenSaver lets a
	// jolted mouse be.
	static constexpr double kPointerSlack = 10;

	// wl_output's destructor request, out of line: the generated one is
	// local to each file that includes it.
	static void DestroyOutput(wl_output* output);

	struct Output
	{
		WaylandDisplay* owner = nullptr;
		uint32_t globalName = 0;
		WaylandObject<wl_output, DestroyOutput> output;
		std::string name;
		int scale = 1;
		int pendingScale = 1;
		// The current mode, in the output's pixels.
		FrameSize mode;
	};

	// What a surface of the host hears about the outputs.
	struct OutputListener
	{
		// An output's description is complete, for the first time or again.
		std::function<void(Output&)> changed;
		// The output is going; `output` is still valid during the call.
		std::function<void(Output&)> removed;
	};

	~WaylandDisplay();

	// Connects to `name`, or to $WAYLAND_DISPLAY when it is empty; null
	// when no connection can be made (the caller may try X11 then).
	static WaylandDisplayPointer Connect(const std::string& name);
	// The display's name as a user would give it, for messages.
	static std::string DisplayName(const std::string& name);

	// Reads the globals and what the outputs and seats send at once; null
	// and one line in `error` when the compositor lacks wl_compositor or
	// wl_shm, or the connection fails.
	static std::unique_ptr<WaylandDisplay> Open(
		WaylandDisplayPointer display, Ending ending, std::string& error);

	wl_display* Get() const { return fDisplay.get(); }
	const std::string& Name() const { return fName; }
	// The one line for a lost connection.
	std::string LostText() const;

	wl_compositor* Compositor() const;
	uint32_t CompositorVersion() const;
	wl_shm* Shm() const;
	xdg_wm_base* WmBase() const;
	zwlr_layer_shell_v1* LayerShell() const;
	wp_viewporter* Viewporter() const;
	wp_fractional_scale_manager_v1* FractionalManager() const;
	zwp_idle_inhibit_manager_v1* IdleManager() const;

	const std::vector<std::unique_ptr<Output>>& Outputs() const { return fOutputs; }
	// The output of this wl_output, or null.
	const Output* Find(const wl_output* output) const;
	// The names of the outputs, ", " between them, for messages.
	std::string OutputNames() const;

	// Listeners are told in the order they were added; a listener removes
	// itself before it goes.
	void AddListener(const OutputListener* listener);
	void RemoveListener(const OutputListener* listener);

	// Handles what the compositor sent until `deadline` (on Clock; max: no
	// limit), or until something arrived or the stop descriptor became
	// readable; false when the connection failed.
	bool Dispatch(Clock::time_point deadline, int stopFd, bool& stopped);
	// Whether input asked for the run to end.
	bool InputEnded() const { return fInputEnded; }

private:
	friend struct WaylandDisplayListeners;
	struct Globals;
	struct Seat;

	WaylandDisplay(WaylandDisplayPointer display, Ending ending);

	void _Global(uint32_t name, const char* interface, uint32_t version);
	void _GlobalRemove(uint32_t name);
	void _OutputDone(Output& output);
	void _SeatCapabilities(Seat& seat, uint32_t capabilities);
	void _Key(uint32_t key, uint32_t state);
	void _Button(uint32_t state);
	void _PointerAt(wl_fixed_t x, wl_fixed_t y, bool entered);

	WaylandDisplayPointer fDisplay;
	Ending fEnding;
	std::string fName;
	std::unique_ptr<Globals> fGlobals;
	std::vector<std::unique_ptr<Output>> fOutputs;
	std::vector<std::unique_ptr<Seat>> fSeats;
	std::vector<const OutputListener*> fListeners;
	WaylandKeyboard fKeyboard;
	// Where the pointer entered the surface it is on.
	double fPointerX = 0;
	double fPointerY = 0;
	bool fInputEnded = false;
};

} // namespace host

#endif
