/*
 * Gives the screen saver base class its default behaviour: the hooks do nothing, while InitCheck
 * and StartSaver report success, so a saver needs to replace only what it uses.
 */
#include <ScreenSaver.h>


// Both arguments are ignored, so a subclass that needs its settings or image must read them in its
// own constructor.
BScreenSaver::BScreenSaver(BMessage*, image_id)
{
}


BScreenSaver::~BScreenSaver() = default;


status_t
BScreenSaver::InitCheck()
{
	return B_OK;
}


status_t
BScreenSaver::StartSaver(BView*, bool)
{
	return B_OK;
}


void
BScreenSaver::StopSaver()
{
}


void
BScreenSaver::Draw(BView*, int32)
{
}


void
BScreenSaver::DirectConnected(direct_buffer_info*)
{
}


void
BScreenSaver::DirectDraw(int32)
{
}


void
BScreenSaver::StartConfig(BView*)
{
}


void
BScreenSaver::StopConfig()
{
}


void
BScreenSaver::SupplyInfo(BMessage*) const
{
}


void
BScreenSaver::ModulesChanged(const BMessage*)
{
}


status_t
BScreenSaver::SaveState(BMessage*) const
{
	// Nothing has been written to the message, so the default does not report success.
	return B_ERROR;
}


void
BScreenSaver::_ReservedScreenSaver1()
{
}
void
BScreenSaver::_ReservedScreenSaver2()
{
}
void
BScreenSaver::_ReservedScreenSaver3()
{
}
void
BScreenSaver::_ReservedScreenSaver4()
{
}
void
BScreenSaver::_ReservedScreenSaver5()
{
}
void
BScreenSaver::_ReservedScreenSaver6()
{
}
void
BScreenSaver::_ReservedScreenSaver7()
{
}
void
BScreenSaver::_ReservedScreenSaver8()
{
}
