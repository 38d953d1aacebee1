// A saver module that tells on standard output, unbuffered, each step of its
// end: "stop" (StopSaver), "destroyed" (its destructor) and, when the image
// is unloaded, "unloaded savers=N" with the number of its savers still alive.
// It draws black frames and prints "draw N" for each.
#include <Bitmap.h>
#include <Message.h>
#include <ScreenSaver.h>
#include <View.h>

#include <cstdio>
#include <cstring>

#include <unistd.h>


namespace {

int sLiveSavers = 0;


void
say(const char* text)
{
	// write(), not stdio: the last line comes while the image goes away.
	const size_t length = std::strlen(text);
	if (::write(STDOUT_FILENO, text, length) != ssize_t(length))
		_exit(3);
}


class OrderSaver : public BScreenSaver
{
public:
	OrderSaver(BMessage* settings, image_id image) : BScreenSaver(settings, image)
	{
		sLiveSavers++;
	}

	~OrderSaver() override
	{
		sLiveSavers--;
		say("destroyed\n");
	}

	status_t StartSaver(BView*, bool preview) override { return preview ? B_ERROR : B_OK; }

	void StopSaver() override { say("stop\n"); }

	void Draw(BView* view, int32 frame) override
	{
		BBitmap bitmap(view->Bounds(), B_RGB32);
		view->DrawBitmap(&bitmap, BPoint(0, 0));
		char line[32];
		std::snprintf(line, sizeof line, "draw %d\n", int(frame));
		say(line);
	}
};


__attribute__((destructor)) void
unloaded()
{
	char line[48];
	std::snprintf(line, sizeof line, "unloaded savers=%d\n", sLiveSavers);
	say(line);
}

} // namespace


extern "C" BScreenSaver*
instantiate_screen_saver(BMessage* settings, image_id image)
{
	return new OrderSaver(settings, image);
}
