// The saver's run in the page: the frame runner's rules (FrameTicker) on a
// view of the canvas's size, with the frames in a PageCanvas. The page calls
// Tick when the next frame is due by its own clock, and puts what changed.
#ifndef HOST_WEB_PAGE_SAVER_H
#define HOST_WEB_PAGE_SAVER_H

#include "host/common/FrameRunner.h"
#include "host/web/PageCanvas.h"

#include <Message.h>
#include <ScreenSaver.h>

#include <memory>
#include <optional>
#include <string>

class BView;


namespace host {

// A module's instantiate_screen_saver; the page links the saver's own.
using PageSaverFactory = BScreenSaver* (*)(BMessage*, image_id);


class PageSaver
{
public:
	explicit PageSaver(PageSaverFactory factory = instantiate_screen_saver);
	~PageSaver();

	PageSaver(const PageSaver&) = delete;
	PageSaver& operator=(const PageSaver&) = delete;

	// The canvas's size; the next frame is due at once. A running saver
	// goes on in a view of the new size, its next Draw frame 0, as the host
	// does. False, with one line in `error`, when there is no memory for the
	// canvas.
	bool Resize(int32 width, int32 height, std::string& error);

	// A new saver from the factory, with `detail` in its settings message
	// (none for the saver's own default), the last one stopped and deleted
	// first: InitCheck, StartSaver(view, false), and its frame 0 due at once.
	// Call after Resize. False, with one line in `error`, when the saver
	// would not run.
	bool Start(std::optional<int8> detail, std::string& error);

	// Draws the frame that is due (or rests between two loops of the
	// saver): true when a frame was drawn. The frames follow one another by
	// the ticker's deadlines; the page calls this once the deadline is
	// reached.
	bool Tick();
	// Milliseconds until the next frame is due, 0 when it is due now.
	double MillisecondsToTick() const;
	// The next frame is due now: after the page was hidden, the run goes on
	// where it was.
	void DueNow();

	PageCanvas& Canvas() { return fCanvas; }

private:
	void _Stop();

	PageSaverFactory fFactory;
	PageCanvas fCanvas;
	std::unique_ptr<BView> fView;
	std::unique_ptr<BScreenSaver> fSaver;
	std::optional<FrameTicker> fTicker;
};

} // namespace host

#endif
