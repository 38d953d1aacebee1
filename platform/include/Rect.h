// A rectangle given by its edges. The edges are inclusive: the rectangle
// (0, 0, 639, 479) covers 640 x 480 pixels, and Width() is right - left.
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

class BRect
{
public:
	float left = 0;
	float top = 0;
	float right = -1;
	float bottom = -1;

	// An invalid rectangle (right < left).
	constexpr BRect() = default;
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom) :
		left(leftTop.x),
		top(leftTop.y),
		right(rightBottom.x),
		bottom(rightBottom.y)
	{
	}

	constexpr float Width() const { return right - left; }
	constexpr float Height() const { return bottom - top; }
	constexpr bool IsValid() const { return left <= right && top <= bottom; }
	constexpr BPoint LeftTop() const { return {left, top}; }
	constexpr BPoint RightBottom() const { return {right, bottom}; }

	constexpr bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}

	constexpr bool Contains(BRect r) const
	{
		return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
	}

	constexpr BRect OffsetByCopy(float dx, float dy) const
	{
		return {left + dx, top + dy, right + dx, bottom + dy};
	}

	// Moves the rectangle so that its left-top corner is at (x, y).
	constexpr void OffsetTo(float x, float y)
	{
		right += x - left;
		bottom += y - top;
		left = x;
		top = y;
	}
	constexpr void OffsetTo(BPoint where) { OffsetTo(where.x, where.y); }

	// The common part of both rectangles; invalid when they do not meet.
	constexpr BRect operator&(BRect other) const
	{
		return {left > other.left ? left : other.left, top > other.top ? top : other.top,
			right < other.right ? right : other.right,
			bottom < other.bottom ? bottom : other.bottom};
	}

	// The smallest rectangle that holds both.
	constexpr BRect operator|(BRect other) const
	{
		return {left < other.left ? left : other.left, top < other.top ? top : other.top,
			right > other.right ? right : other.right,
			bottom > other.bottom ? bottom : other.bottom};
	}

	constexpr bool operator==(BRect other) const
	{
		return left == other.left && top == other.top && right == other.right
			&& bottom == other.bottom;
	}
};

#endif
