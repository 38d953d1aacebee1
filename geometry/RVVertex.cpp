#include "geometry/RVVertex.h"

#include <cstdio>

// Every result is formed in double and rounded to float once, so that the
// values do not depend on the compiler's choice of float instructions; the
// per-frame operations are inline in the header.


bool
RVVertex::operator==(const RVVertex& other) const
{
	return x == other.x && y == other.y && z == other.z;
}


RVVertex&
RVVertex::operator*(float s)
{
	return *this *= s;
}


RVVertex&
RVVertex::operator*=(float s)
{
	x = (float)((double)x * s);
	y = (float)((double)y * s);
	z = (float)((double)z * s);
	return *this;
}


RVVertex&
RVVertex::operator/=(float s)
{
	if (s == 0) {
		Set(0, 0, 0);
		return *this;
	}
	x = (float)((double)x / s);
	y = (float)((double)y / s);
	z = (float)((double)z / s);
	return *this;
}


RVVertex
RVVertex::operator+(const RVVertex& other) const
{
	RVVertex sum(*this);
	return sum += other;
}


RVVertex&
RVVertex::operator*(const RVMatrix& matrix)
{
	return *this *= matrix;
}


float
RVVertex::Sproduct(RVVertex other) const
{
	return (float)((double)x * other.x + (double)y * other.y + (double)z * other.z);
}


void
RVVertex::Inverse()
{
	x = -x;
	y = -y;
	z = -z;
}


void
RVVertex::Print() const
{
	printf("x : %f\ty :%f\tz : %f\n", (double)x, (double)y, (double)z);
}


void
RVVertex::Printlength() const
{
	printf("lengte %f\n", (double)Length());
}
