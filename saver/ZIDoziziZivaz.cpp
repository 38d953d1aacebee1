#include "saver/ZIDoziziZivaz.h"

#include <Message.h>
#include <Rect.h>
#include <Slider.h>
#include <View.h>

#include "render/RVBuffer.h"
#include "surface/RVParser.h"


float f = 0.05f;
float dx = 0.05f;

int32 saverVersionID = 0;


BScreenSaver*
instantiate_screen_saver(BMessage* message, image_id id)
{
	return new ZIDoziziZivaz(message, id);
}


ZIDoziziZivaz::ZIDoziziZivaz(BMessage* archive, image_id id)
	:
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
ZIDoziziZivaz::StartSaver(BView*, bool preview)
{
	mode = 2;
	return preview ? B_ERROR : B_OK;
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

	buffer->Clear();

	// The turn is decided on the amplitude the previous frame drew.
	if (f >= 1.0f || double(f) <= 0.01)
		dx = -dx;
	f = f + dx;

	Set(surface, f);
	surface->Roteer(-15, 10, 0);
	surface->Draw();
	buffer->MakeReady();
	view->DrawBitmap(buffer);
}


void
ZIDoziziZivaz::_StartRun(BView* view)
{
	_ReleaseRun();

	const BRect bounds = view->Bounds();
	const float scale = float(int32(bounds.bottom - bounds.top) / 2);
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
ZIDoziziZivaz::StartConfig(BView*)
{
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
	into->AddInt8("detail", detail);
	return B_OK;
}
