// A point in a view's coordinate system: x grows to the right, y downward.
#ifndef _POINT_H
#define _POINT_H

class BPoint
{
public:
	float x = 0;
	float y = 0;

	constexpr BPoint() = default;
	constexpr BPoint(float x_, float y_) : x(x_), y(y_) {}

	constexpr BPoint operator+(const BPoint& other) const { return {x + other.x, y + other.y}; }
	constexpr BPoint operator-(const BPoint& other) const { return {x - other.x, y - other.y}; }
	constexpr bool operator==(const BPoint& other) const = default;
};

#endif
