// The triangle pixel rule written out plainly, one pixel centre at a time, for
// checking the platform's span filler against it.
#ifndef TESTS_SUPPORT_REFERENCE_FILLER_H
#define TESTS_SUPPORT_REFERENCE_FILLER_H

#include <Point.h>
#include <SupportDefs.h>

#include <cmath>
#include <optional>
#include <utility>


namespace reference {

struct Fixed
{
	int64 x;
	int64 y;
};


inline std::optional<int64>
Snap(float c)
{
	const double value = c;
	if (std::isnan(value) || std::isinf(value) || std::fabs(value) > 4194304.0)
		return std::nullopt;
	return int64(std::floor(value * 256.0 + 0.5));
}


// E(p) of the edge a->b. With corners within 2^30 and p within 2^24 every
// product stays below 2^62.
inline int64
Edge(Fixed a, Fixed b, Fixed p)
{
	return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}


inline bool
IsTopLeft(Fixed a, Fixed b)
{
	return b.y - a.y < 0 || (b.y - a.y == 0 && b.x - a.x > 0);
}


inline bool
Inside(Fixed a, Fixed b, Fixed p)
{
	const int64 e = Edge(a, b, p);
	return e > 0 || (e == 0 && IsTopLeft(a, b));
}


// A triangle after snapping and ordering, or nothing when it is not filled.
struct Triangle
{
	Fixed v[3];

	bool Covers(int64 column, int64 row) const
	{
		const Fixed p{256 * column + 128, 256 * row + 128};
		return Inside(v[0], v[1], p) && Inside(v[1], v[2], p) && Inside(v[2], v[0], p);
	}
};


inline std::optional<Triangle>
Prepare(BPoint p0, BPoint p1, BPoint p2)
{
	Triangle t;
	const BPoint corners[3] = {p0, p1, p2};
	for (int k = 0; k < 3; k++) {
		const auto x = Snap(corners[k].x);
		const auto y = Snap(corners[k].y);
		if (!x || !y)
			return std::nullopt;
		t.v[k] = {*x, *y};
	}
	const int64 area = Edge(t.v[0], t.v[1], t.v[2]);
	if (area == 0)
		return std::nullopt;
	if (area < 0)
		std::swap(t.v[1], t.v[2]);
	return t;
}

} // namespace reference

#endif
