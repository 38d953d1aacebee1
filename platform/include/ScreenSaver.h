// The base class of a screen saver, and the factory a saver module exports.
//
// The host loads the module image, calls its exported
// instantiate_screen_saver (below) and drives the saver: InitCheck (dropped
// unless B_OK), StartSaver(view, false) (runs only on B_OK), then Draw(view,
// frame) once per tick with frame numbers from 0, and StopSaver at the end; the host deletes the
// saver through its virtual destructor. The preferences window calls StartConfig(view),
// StartSaver(previewView, true), and on closing SaveState (with the panel still open) and then
// StopConfig.
#ifndef _SCREEN_SAVER_H
#define _SCREEN_SAVER_H

#include <SupportDefs.h>

class BMessage;
class BView;
struct direct_buffer_info;

// Identifies a loaded module image.
typedef int32 image_id;

class BScreenSaver
{
public:
	BScreenSaver(BMessage* archive, image_id thisImage);
	virtual ~BScreenSaver();

	// B_OK unless the saver could not be set up.
	virtual status_t InitCheck();

	// B_OK to run; preview is true for the preferences window's small view.
	virtual status_t StartSaver(BView* view, bool preview);
	virtual void StopSaver();

	// One frame; frame 0 starts a run.
	virtual void Draw(BView* view, int32 frame);

	// Direct screen access: not offered by our host.
	virtual void DirectConnected(direct_buffer_info* info);
	virtual void DirectDraw(int32 frame);

	// The settings panel in the preferences window.
	virtual void StartConfig(BView* configView);
	virtual void StopConfig();

	virtual void SupplyInfo(BMessage* info) const;
	virtual void ModulesChanged(const BMessage* info);

	// Stores the settings into the message; B_ERROR (the default) means the
	// saver has none to keep.
	virtual status_t SaveState(BMessage* into) const;

	// Microseconds between two Draw calls (default 50000); a negative tick
	// counts as 0.
	void SetTickSize(bigtime_t tickSize) { fTickSize = tickSize; }
	bigtime_t TickSize() const { return fTickSize; }

	// When onCount is non-zero, the host draws onCount frames, then waits
	// offCount ticks and starts again at frame 0. Both 0 by default.
	void SetLoop(int32 onCount, int32 offCount)
	{
		fLoopOnCount = onCount;
		fLoopOffCount = offCount;
	}
	int32 LoopOnCount() const { return fLoopOnCount; }
	int32 LoopOffCount() const { return fLoopOffCount; }

private:
	// Slots kept free so that later versions of the class keep the layout.
	virtual void _ReservedScreenSaver1();
	virtual void _ReservedScreenSaver2();
	virtual void _ReservedScreenSaver3();
	virtual void _ReservedScreenSaver4();
	virtual void _ReservedScreenSaver5();
	virtual void _ReservedScreenSaver6();
	virtual void _ReservedScreenSaver7();
	virtual void _ReservedScreenSaver8();

	bigtime_t fTickSize = 50000;
	int32 fLoopOnCount = 0;
	int32 fLoopOffCount = 0;
	// Room for later members, as with the virtual slots.
	[[maybe_unused]] uint32 _reserved[6] = {};
};

// The factory that a saver module exports.
extern "C" BScreenSaver* instantiate_screen_saver(BMessage* settings, image_id image);

#endif
