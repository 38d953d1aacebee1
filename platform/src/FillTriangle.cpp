// Placeholder until the edge-function filler lands.
#include <View.h>


void
BView::FillTriangle(BPoint, BPoint, BPoint, pattern)
{
}
