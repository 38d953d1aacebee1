// The settings window's content, without a display: the module's panel in
// the look of a screen-saver preferences pane, a monitor with the preview at
// the top and the 400 x 200 panel view below it.
#ifndef HOST_COMMON_CONFIG_PANEL_H
#define HOST_COMMON_CONFIG_PANEL_H

#include "host/common/FrameRunner.h"

#include <Bitmap.h>
#include <GraphicsDefs.h>
#include <Rect.h>
#include <View.h>

#include <memory>
#include <optional>
#include <string>

class BMessage;
class BScreenSaver;


namespace host {

// The window's size and where its parts lie, in the panel's units: window
// pixels at a scale of 1.
inline constexpr int kConfigWindowWidth = 420;
inline constexpr int kConfigWindowHeight = 396;
inline constexpr BRect kPreviewFrame(122, 22, 297, 145);
inline constexpr BRect kPanelFrame(10, 186, 409, 385);
inline constexpr const char* kNoPreviewText = "No preview available";
// A note under the panel (a settings file that could not be used) makes the
// window this much higher, for the note's line.
inline constexpr int kConfigNoteHeight = 18;
inline constexpr BRect kNoteFrame(10, 393, 409, 408);
// The window's own grey, behind the monitor and the panel.
inline constexpr rgb_color kConfigWindowColor = {216, 216, 216, 255};
// The monitor's lamp.
inline constexpr rgb_color kConfigLampColor = {40, 200, 40, 255};
// The blue of the module's contact link (its e-mail view's high colour).
inline constexpr rgb_color kConfigLinkColor = {0, 0, 255, 255};


// Window pixels per unit of the panel on a display of this DPI: 2 from 192
// DPI on, else 1.
int32 config_window_scale(double dpi);

// The window's height in units, with or without a note.
constexpr int
config_window_height(bool note)
{
	return kConfigWindowHeight + (note ? kConfigNoteHeight : 0);
}


// The window's content for one saver: a bitmap with the view tree attached.
// The constructor builds the tree, calls StartConfig with the panel view and
// then StartSaver(previewView, true), and draws the window; a saver that
// declines the preview leaves the text "No preview available" in its place.
// A preview that runs gets its frames by the frame runner's rules
// (FrameTicker). Close() ends both (StopConfig, and StopSaver if the preview
// runs); the destructor closes if that has not happened and deletes every
// view, so it must run before the saver is deleted and the module unloaded.
//
// Pointer and key events go to the views as the platform delivers them: a
// button press to the view under the pointer (which takes the focus if it is
// navigable), the following moves and the release to that same view, keys to
// the focus view.
//
// At a scale, the window has `scale` pixels per unit: the whole drawing is
// that much larger (ViewPrivate::SetDrawingScale), and points in window
// pixels reach the views in units.
//
// A `note` is one line of text under the panel (a BStringView in kNoteFrame,
// cut short with an ellipsis where it is wider), in a window that is
// config_window_height(true) high.
class ConfigPanel
{
public:
	explicit ConfigPanel(BScreenSaver& saver, int32 scale = 1, const std::string& note = {});
	~ConfigPanel();

	ConfigPanel(const ConfigPanel&) = delete;
	ConfigPanel& operator=(const ConfigPanel&) = delete;

	BView* PanelView() const { return fPanel; }
	bool PreviewRuns() const { return fPreviewTicker.has_value(); }
	BView* FocusView() const { return fFocus; }

	// Draws the panel into Bitmap() again, after input has changed it. The
	// rest of the window, drawn by the constructor, never changes, and the
	// preview's picture comes from TickPreview.
	void Draw();
	const BBitmap& Bitmap() const { return fBitmap; }

	// While the preview runs: when its next tick is due, and that tick (a
	// frame drawn into the preview, or none in the rest between two loops).
	Clock::time_point PreviewDeadline() const { return fPreviewTicker->Deadline(); }
	void TickPreview() { fPreviewTicker->Tick(); }

	int32 Scale() const { return fScale; }
	// Points in window pixels.
	void MouseDown(BPoint where);
	void MouseMoved(BPoint where);
	void MouseUp(BPoint where);
	// Bytes as KeyDown receives them. Tab moves the focus to the next
	// navigable view.
	void KeyDown(const char* bytes, int32 numBytes);

	// Ends the panel and the preview; later calls do nothing.
	void Close();
	// A close by the user, in the order of the platform's preferences:
	// SaveState into `state` while the panel is still attached, then Close.
	// True when the saver gave B_OK, that is, has a state to keep. After a
	// Close, nothing is saved.
	bool SaveAndClose(BMessage& state);

private:
	BPoint _InView(const BView* view, BPoint where) const;
	BPoint _InUnits(BPoint where) const;
	void _SetFocus(BView* view);

	BScreenSaver& fSaver;
	int32 fScale;
	BBitmap fBitmap;
	std::unique_ptr<BView> fRoot;
	BView* fPreview = nullptr;
	BView* fPanel = nullptr;
	BView* fFocus = nullptr;
	BView* fTracked = nullptr;
	std::optional<FrameTicker> fPreviewTicker;
	bool fOpen = true;
};


} // namespace host

#endif
