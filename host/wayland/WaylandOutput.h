// The Wayland output of the host: a surface of its own (a window, full
// screen, or a layer-shell surface on one output) that shows the frames in
// wl_shm buffers, as the frame runner sees it.
#ifndef HOST_WAYLAND_WAYLAND_OUTPUT_H
#define HOST_WAYLAND_WAYLAND_OUTPUT_H

#include "host/common/FrameSize.h"
#include "host/common/FrameTarget.h"
#include "host/wayland/WaylandBuffers.h"
#include "host/wayland/WaylandDisplay.h"
#include "host/wayland/WaylandObject.h"

#include <Rect.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <wayland-client.h>

namespace host {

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
		// or button, or the pointer moved, ends the run.
		kOverlay
	};

	Kind kind = kWindow;
	// The window's size until the compositor gives one; none: 1024x768, at
	// most nine tenths of the output.
	std::optional<FrameSize> size;
	// The outputs by their wl_output names: the layer modes cover these, a
	// full-screen window goes on the first; none: every output, or the
	// compositor's choice for a window.
	std::vector<std::string> outputNames;
	// Ends the wait for the first configure (StopSignal::Fd()), or -1.
	int stopFd = -1;

	bool LayerMode() const { return kind == kBackground || kind == kOverlay; }
	WaylandDisplay::Ending Ending() const
	{
		return kind == kOverlay ? WaylandDisplay::kAnyInput : WaylandDisplay::kEscapeOrQ;
	}
};


// The window's title and application id.
inline constexpr const char* kWaylandAppId = "zidozizivaz";


// The outputs that `names` pick on the display, in the order named (every
// output when there are no names); false and one line in `error` when a
// name is not there.
bool chosen_outputs(const WaylandDisplay& display, const std::vector<std::string>& names,
	std::vector<const WaylandDisplay::Output*>& outputs, std::string& error);


// Frames are drawn at the output's pixels: Width() and Height() are the
// buffer's, the surface's size times the scale (wl_output's integer one, or
// wp-fractional-scale's where the compositor offers it with wp-viewporter).
//
// The frames are paced by the compositor: after a commit the next tick comes
// only once the surface's frame callback has (at most the output's refresh
// rate, and none while the surface cannot be seen); the frame numbers go on
// from where they were, as on X11 while a window is hidden.
class WaylandOutput : public FrameTarget
{
public:
	// What the test seam counts.
	struct Counts
	{
		int64 committed = 0; // frames attached and committed
		int64 skipped = 0; // frames dropped because every buffer was busy
		int64 callbacks = 0; // frame callbacks received
	};

	~WaylandOutput() override;

	// A surface on a display of its own (the window, --fullscreen, and one
	// layer surface on the first output named or the compositor's choice):
	// connects the display, sets up the surface and waits for its first
	// size; null and one line in `error` when the compositor lacks what the
	// placement needs, the output is not there, or the connection fails.
	static std::unique_ptr<WaylandOutput> Open(
		WaylandDisplayPointer display, const WaylandPlacement& placement, std::string& error);
	// The same on a display shared with other surfaces, on `output` (null:
	// the compositor's choice).
	static std::unique_ptr<WaylandOutput> Open(WaylandDisplay& display,
		const WaylandPlacement& placement, const WaylandDisplay::Output* output,
		std::string& error);

	int Width() const override { return fWidth; }
	int Height() const override { return fHeight; }
	// 96 times the scale, so that text keeps its size on the screen.
	double Dpi() const override;
	// The buffer's pixels around a frame from now on (backdrop_color).
	void SetViewColor(rgb_color color) override;

	// The tick's first Present is its frame, copied whole into a free
	// buffer (the part that lies in the buffer; the rest in the view
	// colour); what follows it in the same tick (the -fps box) is drawn over
	// it in the same buffer. With every buffer still held by the compositor
	// the tick's frame is skipped.
	void Present(const BBitmap& bitmap, BPoint where) override;
	// The same; the damage is the part and what went over it.
	void PresentPart(const BBitmap& bitmap, BPoint where, BRect part) override;
	// Commits the tick's buffer, if any, with its damage and a frame
	// callback. Called by WaitForTick and FinishRun; by the run over several
	// surfaces once every surface has drawn its tick.
	void Commit();
	// Whether the next tick may be drawn now: the frame callback of the last
	// commit has come (or there was none), a buffer is free, and the
	// deadline is reached or the size changed.
	bool Due(Clock::time_point deadline) const;
	// When the surface will be due if nothing else happens: the deadline, or
	// at once for a new size, once the frame callback has come; never
	// before.
	Clock::time_point WakeAt(Clock::time_point deadline) const;
	// Whether the size changed since the last tick, which the next tick
	// draws at once; ResizeSeen clears it.
	bool Resized() const { return fReported != FrameSize{fWidth, fHeight}; }
	void ResizeSeen() { fReported = {fWidth, fHeight}; }
	// The wait of one surface: commits, then handles the display until the
	// surface is due. kDrawNow for a new size or scale; kQuit for the close
	// request, a layer surface's closed, Escape or q (any input on the
	// overlay), or the stop descriptor; kError when the connection is lost.
	WaitResult WaitForTick(Clock::time_point deadline, int stopFd, std::string& error) override;
	// Commits the last frame and waits until the compositor has handled it.
	bool FinishRun(std::string& error) override;

	// The compositor closed the surface (the close request, or a layer
	// surface's closed).
	bool Closed() const { return fClosed; }
	// A failure of Present's (one line), or empty.
	const std::string& Failure() const { return fFailure; }

	// The test seam.
	const Counts& FrameCounts() const { return fCounts; }
	// The pixels of the last frame committed, Width() by Height(); empty
	// before the first.
	std::span<const uint32> LastFrame() const;
	// The buffer's part that the last commit damaged.
	BRect LastDamage() const { return fLastDamage; }
	// The surface's size in the compositor's logical pixels.
	FrameSize SurfaceSize() const { return fSurfaceSize; }
	// Whether an idle inhibitor is held.
	bool InhibitsIdle() const;

private:
	// The compositor's events arrive through these.
	friend struct WaylandListeners;
	struct Objects;

	WaylandOutput(WaylandDisplay& display, const WaylandPlacement& placement,
		const WaylandDisplay::Output* output);

	bool _Setup(std::string& error);
	void _MakeRole();
	void _Draw(const BBitmap& bitmap, BPoint where, const BRect* part);
	void _UpdateSize();
	int _IntegerScale() const;
	// The output whose size a window starts from: the one it is placed on,
	// else the only one; null if none, or before its mode is known.
	const WaylandDisplay::Output* _SizingOutput() const;
	void _Configure(int width, int height);
	// The frame callback of the last commit has come (or there was none),
	// and a buffer is there to draw into.
	bool _Ready() const;
	void _FrameDone();

	// Set when the output owns its display; declared first, so that the
	// surface's objects go before it.
	std::unique_ptr<WaylandDisplay> fOwnedDisplay;
	WaylandDisplay& fDisplay;
	WaylandPlacement fPlacement;
	const WaylandDisplay::Output* fOutput;
	WaylandDisplay::OutputListener fOutputListener;
	// The surface's objects, of the protocols' generated code.
	std::unique_ptr<Objects> fObjects;

	WaylandBuffers fBuffers;
	const uint32* fLastFrame = nullptr;
	// A frame's surroundings, as a buffer's word: black until the view
	// colour comes.
	uint32 fBackdrop;
	// A failure of Present's, which the next wait reports.
	std::string fFailure;

	// The tick's buffer while it is drawn, and whether the tick's frame came
	// (null buffer then: skipped); what it changed of the last commit's.
	WaylandBuffers::Buffer* fDrawn = nullptr;
	bool fFrameStarted = false;
	BRect fDamage;
	BRect fLastDamage;
	// No frame callback is outstanding.
	bool fFrameDue = true;

	// A window's size until the compositor gives one, and the configured
	// size before it is acknowledged and applied.
	FrameSize fWindowSize;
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
	bool fClosed = false;
	Counts fCounts;
};

} // namespace host

#endif
