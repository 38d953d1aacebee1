// Placeholder until the FreeType text renderer lands.
#include <View.h>


void
BView::DrawString(const char*, BPoint)
{
}
