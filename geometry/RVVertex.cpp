#include "geometry/RVVertex.h"

#include <cmath>
#include <cstdio>

#include "geometry/RVMatrix.h"

// Every result is formed in double and rounded to float once, so that the
// values do not depend on the compiler's choice of float instructions.


RVVertex::RVVertex() : x(0), y(0), z(0)
{
}


RVVertex::RVVertex(float x, float y, float z) : x(x), y(y), z(z)
{
}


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


RVVertex&
RVVertex::operator+=(const RVVertex& other)
{
	x = (float)((double)x + other.x);
	y = (float)((double)y + other.y);
	z = (float)((double)z + other.z);
	return *this;
}


RVVertex&
RVVertex::operator-=(const RVVertex& other)
{
	x = (float)((double)x - other.x);
	y = (float)((double)y - other.y);
	z = (float)((double)z - other.z);
	return *this;
}


RVVertex
RVVertex::operator+(const RVVertex& other) const
{
	RVVertex sum(*this);
	return sum += other;
}


RVVertex
RVVertex::operator-(const RVVertex& other) const
{
	RVVertex difference(*this);
	return difference -= other;
}


RVVertex
RVVertex::operator*(const RVVertex& other) const
{
	return RVVertex((float)((double)y * other.z - (double)z * other.y),
		(float)((double)z * other.x - (double)x * other.z),
		(float)((double)x * other.y - (double)y * other.x));
}


RVVertex&
RVVertex::operator*(const RVMatrix& matrix)
{
	return *this *= matrix;
}


RVVertex&
RVVertex::operator*=(const RVMatrix& matrix)
{
	const float(&m)[3][3] = matrix.m;
	const double oldX = x;
	const double oldY = y;
	const double oldZ = z;
	x = (float)(oldX * m[0][0] + oldY * m[1][0] + oldZ * m[2][0]);
	y = (float)(oldX * m[0][1] + oldY * m[1][1] + oldZ * m[2][1]);
	z = (float)(oldX * m[0][2] + oldY * m[1][2] + oldZ * m[2][2]);
	return *this;
}


float
RVVertex::Sproduct(RVVertex other) const
{
	return (float)((double)x * other.x + (double)y * other.y + (double)z * other.z);
}


float
RVVertex::Length() const
{
	return (float)std::sqrt((double)x * x + (double)y * y + (double)z * z);
}


void
RVVertex::Normalize()
{
	const float length = Length();
	if (length == 0) {
		Set(0, 0, 0);
		return;
	}
	x = (float)((double)x / length);
	y = (float)((double)y / length);
	z = (float)((double)z / length);
}


void
RVVertex::Normalize(const RVVertex& other)
{
	*this = other;
	Normalize();
}


void
RVVertex::Inverse()
{
	x = -x;
	y = -y;
	z = -z;
}


void
RVVertex::Set(float x, float y, float z)
{
	this->x = x;
	this->y = y;
	this->z = z;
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
