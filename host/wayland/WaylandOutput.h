// The Wayland output of the host: a surface of its own (a window, full
// screen, or a layer-shell surface) that shows the frames in wl_shm buffers,
// as the frame runner sees it.
#ifndef HOST_WAYLAND_WAYLAND_OUTPUT_H
#define HOST_WAYLAND_WAYLAND_OUTPUT_H

#include "host/common/FrameSize.h"
#include "host/common/FrameTarget.h"
#include "host/wayland/WaylandBuffers.h"
#include "host/wayland/WaylandKeyboard.h"
#include "host/wayland/WaylandPointer.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <wayland-client.h>

namespace host {

using WaylandDisplayPointer = WaylandPointer<wl_display, wl_display_disconnect>;


// What the surface is.
struct WaylandPlacement
{
	enum Kind {
		// A window (xdg_toplevel) that follows the sizes it is given.
		kWindow,
		// A window asked to cover its output.
		kFullscreen,
		// A layer-shell surface behind the windows, on all of its output.
		kBackground,
		// A layer-shell surface above everything, with the keyboard; any key
		// or button ends the run.
		kOverlay
	};

	Kind kind = kWindow;
	// The window's size until the compositor gives one; none: 1024x768.
	std::optional<FrameSize> size;
	// The wl_output for the layer modes; empty: the compositor's choice.
	std::string outputName;
	// Ends the wait for the first configure (StopSignal::Fd()), or -1.
	int stopFd = -1;
};


// The window's title and application id.
inline constexpr const char* kWaylandAppId = "zidozizivaz";


// Frames are drawn at the output's pixels: Width() and Height() are the
// buffer's, the surface's size times the scale (wl_output's integer one, or
// wp-fractional-scale's where the compositor offers it with wp-viewporter).
class WaylandOutput : public FrameTarget
{
public:
	// What the test seam counts.
	struct Counts
	{
		int64 committed = 0; // frames attached and committed
		int64 skipped = 0; // frames dropped because every buffer was busy
	};

	~WaylandOutput() override;

	// Connects to `name`, or to $WAYLAND_DISPLAY when it is empty; null
	// when no connection can be made (the caller may try X11 then).
	static WaylandDisplayPointer Connect(const std::string& name);
	// The display's name as a user would give it, for messages.
	static std::string DisplayName(const std::string& name);

	// Sets up the surface on a connected display and waits for its first
	// size; null and one line in `error` when the compositor lacks what the
	// placement needs, the output is not there, or the connection fails.
	static std::unique_ptr<WaylandOutput> Open(
		WaylandDisplayPointer display, const WaylandPlacement& placement, std::string& error);

	int Width() const override { return fWidth; }
	int Height() const override { return fHeight; }
	// 96 times the scale, so that text keeps its size on the screen.
	double Dpi() const override;

	// The buffer's pixels around a frame from now on (backdrop_color).
	void SetViewColor(rgb_color color) override;
	// Copies the bitmap into a free buffer (the part that lies in the
	// buffer; the rest in the view colour), damages and commits it; with
	// every buffer still held by the compositor the frame is skipped.
	void Present(const BBitmap& bitmap, BPoint where) override;
	// One poll on the display and the stop descriptor until the deadline.
	// kDrawNow for a new size or scale; kQuit for the close request, a
	// layer surface's closed, Escape or q (any key or button on the
	// overlay), or the stop descriptor; kError when the connection is lost.
	WaitResult WaitForTick(Clock::time_point deadline, int stopFd, std::string& error) override;
	// Waits until the compositor has handled the last frame's requests.
	bool FinishRun(std::string& error) override;

	// The test seam.
	const Counts& FrameCounts() const { return fCounts; }
	// The pixels of the last frame committed, Width() by Height(); empty
	// before the first.
	std::span<const uint32> LastFrame() const;
	// The surface's size in the compositor's logical pixels.
	FrameSize SurfaceSize() const { return fSurfaceSize; }
	// Whether an idle inhibitor is held.
	bool InhibitsIdle() const;

private:
	// The compositor's events arrive through these.
	friend struct WaylandListeners;
	struct Output;
	struct Seat;

	WaylandOutput(WaylandDisplayPointer display, const WaylandPlacement& placement);

	bool _Setup(std::string& error);
	// The window or the layer surface, on `output` (null: the compositor's
	// choice).
	void _MakeRole(wl_output* output);
	// Handles what the compositor sent until `deadline` or an ending;
	// false when the connection failed.
	bool _Dispatch(Clock::time_point deadline, int stopFd, bool& stopped);
	std::string _LostText() const;
	void _UpdateSize();
	// The output named by the placement, else the only one; null if none.
	const Output* _ChosenOutput() const;
	int _IntegerScale() const;

	// The listeners' entries.
	void _Global(uint32_t name, const char* interface, uint32_t version);
	void _GlobalRemove(uint32_t name);
	void _SeatCapabilities(Seat& seat, uint32_t capabilities);
	void _Key(uint32_t key, uint32_t state);
	void _Button(uint32_t state);
	void _Configure(int width, int height);

	WaylandDisplayPointer fDisplay;
	WaylandPlacement fPlacement;
	std::string fDisplayName;
	// The compositor's globals and the surface's objects, of the protocols'
	// generated code.
	struct Objects;
	std::unique_ptr<Objects> fObjects;
	std::vector<std::unique_ptr<Output>> fOutputs;
	std::vector<std::unique_ptr<Seat>> fSeats;

	WaylandKeyboard fKeyboard;
	WaylandBuffers fBuffers;
	const uint32* fLastFrame = nullptr;
	// A frame's surroundings, as a B_RGB32 word.
	uint32 fBackdrop = 0;
	// A failure of Present's, which the next wait reports.
	std::string fFailure;

	// The configured size, before it is acknowledged and applied.
	FrameSize fPendingSize;
	bool fConfigured = false;
	FrameSize fSurfaceSize;
	// wp-fractional-scale's preferred scale in 120ths; 0: none.
	uint32_t fFractional = 0;
	// The outputs the surface is on (wl_surface.enter and leave).
	std::vector<wl_output*> fEntered;
	int fBufferScale = 1;
	int fWidth = 1;
	int fHeight = 1;
	// What the last commit told the compositor, and the size the last wait
	// left the runner with.
	int fCommittedScale = 1;
	FrameSize fCommittedDestination;
	FrameSize fReported;
	bool fQuit = false;
	Counts fCounts;
};

} // namespace host

#endif
