// The settings window: the module's panel in the look of a screen-saver
// preferences pane, a monitor with the preview at the top and the 400 x 200
// panel view below it.
#ifndef HOST_CONFIG_WINDOW_H
#define HOST_CONFIG_WINDOW_H

#include <Bitmap.h>
#include <Rect.h>
#include <View.h>

#include <memory>
#include <string>

class BMessage;
class BScreenSaver;


namespace host {

class SettingsStore;

// The window's size and where its parts lie, in window pixels.
inline constexpr int kConfigWindowWidth = 420;
inline constexpr int kConfigWindowHeight = 396;
inline constexpr BRect kPreviewFrame(122, 22, 297, 145);
inline constexpr BRect kPanelFrame(10, 186, 409, 385);
inline constexpr const char* kConfigWindowTitle = "ZIDoziziZivaz settings";
inline constexpr const char* kNoPreviewText = "No preview available";


// The window's content for one saver: a bitmap with the view tree attached.
// The constructor builds the tree and calls StartConfig with the panel view
// and then StartSaver(previewView, true); a saver that declines the preview
// leaves the text "No preview available" in its place. Close() ends both
// (StopConfig, and StopSaver if the preview runs); the destructor closes if
// that has not happened and deletes every view, so it must run before the
// saver is deleted and the module unloaded.
//
// Pointer and key events go to the views as the platform delivers them: a
// button press to the view under the pointer (which takes the focus if it is
// navigable), the following moves and the release to that same view, keys to
// the focus view.
class ConfigPanel
{
public:
	explicit ConfigPanel(BScreenSaver& saver);
	~ConfigPanel();

	ConfigPanel(const ConfigPanel&) = delete;
	ConfigPanel& operator=(const ConfigPanel&) = delete;

	BView* PanelView() const { return fPanel; }
	BView* PreviewView() const { return fPreview; }
	bool PreviewRuns() const { return fPreviewRuns; }
	BView* FocusView() const { return fFocus; }

	// Draws the whole tree into Bitmap(); a running preview gets its next frame.
	void Draw();
	const BBitmap& Bitmap() const { return fBitmap; }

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
	void _SetFocus(BView* view);

	BScreenSaver& fSaver;
	BBitmap fBitmap;
	std::unique_ptr<BView> fRoot;
	BView* fPreview = nullptr;
	BView* fPanel = nullptr;
	BView* fFocus = nullptr;
	BView* fTracked = nullptr;
	bool fPreviewRuns = false;
	int32 fPreviewFrame = 0;
	bool fOpen = true;
};


// Draws the window's content once into a PNG file, without a display and
// without saving anything. False with one line in `error` on failure.
bool write_config_screenshot(BScreenSaver& saver, const std::string& path, std::string& error);

// Shows the window on the display named by DISPLAY until it is closed. A
// close (the close box, or Escape) calls SaveState on an empty message, then
// StopConfig, and saves that message in `store` when SaveState returned
// B_OK. A window destroyed by someone else, or a stop through `stopFd` (see
// StopSignal.h; -1 for none), ends without saving. False with one line in
// `error` when there is no display or no usable visual, the display was lost,
// or the save failed.
bool run_config_window(BScreenSaver& saver, const SettingsStore& store, int stopFd,
	std::string& error);

}	// namespace host

#endif
