// The screen saver: a tilted, flat-shaded relief of a face whose height rises
// and sinks from frame to frame.
// Fixed by design: the names, texts and odd behaviour below are the module's
// defined interface, pinned by tests; see "Fixed by design" in README.md.
#ifndef SAVER_ZIDOZIZI_ZIVAZ_H
#define SAVER_ZIDOZIZI_ZIVAZ_H

#include <ScreenSaver.h>
#include <SupportDefs.h>

class BMessage;
class BSlider;
class BView;
class RVBuffer;
class Vozo;

class ZIDoziziZivaz : public BScreenSaver
{
public:
	ZIDoziziZivaz(BMessage* archive, image_id id);
	~ZIDoziziZivaz() override;

	status_t StartSaver(BView* view, bool preview) override;
	void StopSaver() override;
	void Draw(BView* view, int32 frame) override;

	void StartConfig(BView* view) override;
	void StopConfig() override;
	status_t SaveState(BMessage* into) const override;

	RVBuffer* buffer;
	int32 mode;
	int8 detail;
	Vozo* surface;
	// The settings panel's slider while the panel is open; the panel's view
	// owns it.
	BSlider* slider;

private:
	void _StartRun(BView* view);
	void _ReleaseRun();
};

// The relief's amplitude as the latest frame drew it, and the step the next
// frame adds. Shared by every saver of the image and never reset, so a new
// run goes on where the last one stopped.
extern float f;
extern float dx;

// One frame's step of an amplitude and its step, as Draw takes it for f and
// dx: the step turns at 1 and at 0.01, then is added.
void StepAmplitude(float& amplitude, float& step);

extern "C" {
BScreenSaver* instantiate_screen_saver(BMessage* message, image_id id);
extern int32 saverVersionID;
}

#endif
