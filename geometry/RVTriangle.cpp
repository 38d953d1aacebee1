#include "geometry/RVTriangle.h"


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
