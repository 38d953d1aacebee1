#include "saver/ZIDoziziZivaz.h"

#include "render/RVBuffer.h"
#include "saver/Contact.h"
#include "saver/EMailStringView.h"
#include "surface/RVParser.h"

#include <Font.h>
#include <Message.h>
#include <Rect.h>
#include <Slider.h>
#include <StringView.h>
#include <View.h>

#include <cstdint>
#include <cstring>


float f = 0.05f;
float dx = 0.05f;

int32 saverVersionID = 0;


BScreenSaver*
instantiate_screen_saver(BMessage* message, image_id id)
{
	return new ZIDoziziZivaz(message, id);
}


void
StepAmplitude(float& amplitude, float& step)
{
	// The turn is decided on the amplitude the previous frame drew.
	if (amplitude >= 1.0f || double(amplitude) <= 0.01)
		step = -step;
	amplitude = amplitude + step;
}


ZIDoziziZivaz::ZIDoziziZivaz(BMessage* archive, image_id id) :
	BScreenSaver(archive, id),
	buffer(nullptr),
	mode(2),
	detail(5),
	surface(nullptr),
	slider(nullptr)
{
	if (archive == nullptr || archive->FindInt8("detail", &detail) != B_OK)
		detail = 5;
}


ZIDoziziZivaz::~ZIDoziziZivaz()
{
	_ReleaseRun();
}


status_t
ZIDoziziZivaz::StartSaver(BView* view, bool preview)
{
	mode = 2;
	if (preview)
		return B_ERROR;
	// The screen's view is transparent, and only the part of each frame that
	// changed is drawn: black is what shows wherever a frame does not reach,
	// after an exposure too.
	if (view != nullptr)
		view->SetViewColor(0, 0, 0);
	return B_OK;
}


void
ZIDoziziZivaz::StopSaver()
{
}


void
ZIDoziziZivaz::Draw(BView* view, int32 frame)
{
	// A host that skips frame 0 still gets a run set up first.
	if (frame == 0 || buffer == nullptr)
		_StartRun(view);

	StepAmplitude(f, dx);

	// The last frame's pixels are cleared where this frame does not cover
	// them, and only what either of them reached goes to the screen. The
	// face comes back to each amplitude every rise and fall, so the buffer
	// keeps the flat frames it draws and writes a kept one again rather than
	// have it made anew; only flat ones, so that the other modes' texts
	// still print.
	bool kept = false;
	if (mode == 2) {
		// The amplitude's bits by copy: the C++ library of Debian's
		// emscripten has no std::bit_cast.
		uint32_t amplitude;
		std::memcpy(&amplitude, &f, sizeof amplitude);
		kept = buffer->StartFrame(FrameKey{amplitude, surface->count, mode});
	} else
		buffer->StartFrame();
	if (!kept) {
		Set(surface, f);
		surface->Roteer(-15, 10, 0);
		surface->Draw();
	}
	buffer->MakeReady();
	const BRect changed = buffer->ChangedRect();
	view->DrawBitmap(buffer, changed, changed);
}


void
ZIDoziziZivaz::_StartRun(BView* view)
{
	_ReleaseRun();

	const BRect bounds = view->Bounds();
	const float scale = float(int32(double(bounds.bottom) - bounds.top) / 2);
	buffer = new RVBuffer(bounds, scale);
	surface = new Vozo("", buffer, mode);
	if (slider != nullptr)
		detail = int8(slider->Value());
	Create(surface, detail);
}


void
ZIDoziziZivaz::_ReleaseRun()
{
	// The surface draws into the buffer, so it goes first.
	delete surface;
	surface = nullptr;
	delete buffer;
	buffer = nullptr;
}


void
ZIDoziziZivaz::StartConfig(BView* view)
{
	if (view == nullptr)
		return;

	// The frames hold 10-point text, the plain font they were laid out for;
	// at Haiku's 12 the version label and the slider outgrow them.
	constexpr float kTextSize = 10;

	BStringView* title = new BStringView(BRect(10, 10, 150, 35), B_EMPTY_STRING, "ZI DoziziZivaz",
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	title->SetFont(be_bold_font, B_FONT_ALL);
	title->SetFontSize(15);
	view->AddChild(title, nullptr);

	BStringView* version = new BStringView(BRect(150, 15, 300, 30), B_EMPTY_STRING,
		"   Ver. 0.0.2 ", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	version->SetFontSize(kTextSize);
	view->AddChild(version, nullptr);

	// Created here, added last, once it is set up.
	slider = new BSlider(BRect(20, 50, 200, 100), "detail", "detail", nullptr, 1, 10, B_BLOCK_THUMB,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_NAVIGABLE | B_WILL_DRAW | B_FRAME_EVENTS);
	slider->SetFontSize(kTextSize);

	BStringView* note = new BStringView(BRect(20, 100, 250, 120), B_EMPTY_STRING,
		"This slider does not (yet) work perfectly...", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	note->SetFontSize(kTextSize);
	view->AddChild(note, nullptr);

	EMailStringView* contact = new EMailStringView(BRect(20, 120, 200, 160), nullptr,
		contactAddress, B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	contact->SetFontSize(kTextSize);
	view->AddChild(contact, nullptr);

	slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
	// One more mark than the ten values of the range.
	slider->SetHashMarkCount(11);
	slider->SetLimitLabels("low", "high");
	slider->SetValue(int32(detail));
	view->AddChild(slider, nullptr);
}


void
ZIDoziziZivaz::StopConfig()
{
	if (slider == nullptr)
		return;
	detail = int8(slider->Value());
	slider = nullptr;
}


status_t
ZIDoziziZivaz::SaveState(BMessage* into) const
{
	// Nowhere to save to: nothing is kept.
	if (into == nullptr)
		return B_BAD_VALUE;
	// The preferences save while the panel is still open, before StopConfig
	// takes the slider's value, so an open panel's slider is what counts.
	into->AddInt8("detail", slider != nullptr ? int8(slider->Value()) : detail);
	return B_OK;
}
