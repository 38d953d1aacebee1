// The frame buffer's line written out plainly: the error-term walk, every
// step taken, in 64-bit integers, for checking RVBuffer::Line against it.
#ifndef TESTS_SUPPORT_REFERENCE_LINE_H
#define TESTS_SUPPORT_REFERENCE_LINE_H

#include <cstdint>


namespace reference {

// Calls plot(x, y) for the pixels of the line from (x0, y0) towards (x1, y1)
// in the order the line sets them, before any clipping: the start pixel, then
// the start pixel again and every step after it, the end point excluded.
template <typename Plot>
void
WalkLine(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Plot plot)
{
	const int64_t dx = x1 - x0;
	const int64_t dy = y1 - y0;
	const int64_t sx = dx < 0 ? -1 : 1;
	const int64_t sy = dy < 0 ? -1 : 1;
	const int64_t ax = dx < 0 ? -dx : dx;
	const int64_t ay = dy < 0 ? -dy : dy;
	int64_t x = x0;
	int64_t y = y0;
	plot(x0, y0);
	if (ay > ax) {
		int64_t d = 2 * ax - ay;
		do {
			plot(x, y);
			if (d > 0) {
				d += 2 * (ax - ay);
				x += sx;
			} else
				d += 2 * ax;
			y += sy;
		} while (y != y1);
	} else if (x0 != x1) {
		int64_t d = 2 * ay - ax;
		do {
			plot(x, y);
			if (d > 0) {
				d += 2 * (ay - ax);
				y += sy;
			} else
				d += 2 * ay;
			x += sx;
		} while (x != x1);
	}
}

} // namespace reference

#endif
