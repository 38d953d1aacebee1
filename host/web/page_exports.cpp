// What the page's script calls: one saver's run in the page (PageSaver),
// with the canvas's pixels left in the module's memory for the script to put.
#include "host/web/PageSaver.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>


namespace {

host::PageSaver sPage;
// What changed since the last frame was put: left, top, width, height.
int32 sChanged[4];


// Errors go to the page's console.
void
report(const std::string& error)
{
	std::fprintf(stderr, "zidozizivaz: %s\n", error.c_str());
}

} // namespace


extern "C" {

// The canvas's size in device pixels; its pixels, or null when there is no
// memory for them.
EMSCRIPTEN_KEEPALIVE const uint8*
zz_resize(int32 width, int32 height)
{
	std::string error;
	if (!sPage.Resize(width, height, error)) {
		report(error);
		return nullptr;
	}
	return sPage.Canvas().Pixels();
}


// The saver started anew with detail 1 to 10, or 0 for the saver's own;
// false when it would not run.
EMSCRIPTEN_KEEPALIVE bool
zz_start(int32 detail)
{
	std::string error;
	if (!sPage.Start(detail != 0 ? std::optional<int8>(int8(detail)) : std::nullopt, error)) {
		report(error);
		return false;
	}
	return true;
}


// Draws the frame that is due; true when one was drawn, its changed part
// then in zz_changed().
EMSCRIPTEN_KEEPALIVE bool
zz_tick()
{
	if (!sPage.Tick())
		return false;
	const host::PageCanvas::Part part = sPage.Canvas().TakeChanged();
	sChanged[0] = part.left;
	sChanged[1] = part.top;
	sChanged[2] = part.width;
	sChanged[3] = part.height;
	return true;
}


EMSCRIPTEN_KEEPALIVE const int32*
zz_changed()
{
	return sChanged;
}


EMSCRIPTEN_KEEPALIVE double
zz_milliseconds_to_tick()
{
	return sPage.MillisecondsToTick();
}


EMSCRIPTEN_KEEPALIVE void
zz_due_now()
{
	sPage.DueNow();
}

} // extern "C"
