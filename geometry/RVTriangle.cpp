#include "geometry/RVTriangle.h"

#include "geometry/RVMatrix.h"


RVTriangle::RVTriangle(
	const RVVertex& c0, const RVVertex& c1, const RVVertex& c2, rgb_color color) :
	vertex{c0, c1, c2},
	spare(0),
	color(color)
{
	const RVVertex edge1 = vertex[1] - vertex[0];
	const RVVertex edge2 = vertex[2] - vertex[0];
	normal.Normalize(edge2 * edge1);
}


bool
RVTriangle::IsPoint(const RVVertex& p) const
{
	for (const RVVertex& corner : vertex) {
		if (corner == p)
			return true;
	}
	return false;
}


float
RVTriangle::MinPar() const
{
	float result = vertex[0].y;
	for (int i = 1; i < 3; i++) {
		// Written so that a NaN on either side lets the later corner win.
		if (!(vertex[i].y > result))
			result = vertex[i].y;
	}
	return result;
}


float
RVTriangle::MaxPar() const
{
	float result = vertex[0].y;
	for (int i = 1; i < 3; i++) {
		if (!(vertex[i].y < result))
			result = vertex[i].y;
	}
	return result;
}


void
RVTriangle::Move(const RVVertex& offset)
{
	for (RVVertex& corner : vertex)
		corner += offset;
}


void
RVTriangle::Roteer(const RVMatrix& matrix)
{
	for (RVVertex& corner : vertex)
		corner *= matrix;
	normal *= matrix;
}
