// A vector of three floats: a point, a direction or a displacement.
// Fixed by design: the names, texts and odd behaviour below are the module's
// defined interface, pinned by tests; see "Fixed by design" in README.md.
//
// The compound operators, and operator* with a float or a matrix, change the
// vector on their left and return it; operator+, operator- and the cross
// product (operator* with a vector) leave both operands alone.
#ifndef GEOMETRY_RVVERTEX_H
#define GEOMETRY_RVVERTEX_H

#include "geometry/RVMatrix.h"

#include <cmath>

class RVVertex
{
public:
	RVVertex();
	RVVertex(float x, float y, float z);
	RVVertex(const RVVertex& other) = default;
	RVVertex& operator=(const RVVertex& other) = default;
	~RVVertex() = default;

	// Exact float comparison: +0 equals -0, a NaN equals nothing.
	bool operator==(const RVVertex& other) const;

	RVVertex& operator*(float s);
	RVVertex& operator*=(float s);
	// A zero divisor (+0 or -0) gives the zero vector.
	RVVertex& operator/=(float s);
	RVVertex& operator+=(const RVVertex& other);
	RVVertex& operator-=(const RVVertex& other);
	RVVertex operator+(const RVVertex& other) const;
	RVVertex operator-(const RVVertex& other) const;
	// Cross product, this vector on the left.
	RVVertex operator*(const RVVertex& other) const;

	// The row-vector product v * M; both change this vector.
	RVVertex& operator*(const RVMatrix& matrix);
	RVVertex& operator*=(const RVMatrix& matrix);

	float Sproduct(RVVertex other) const;
	float Length() const;
	// Unit length, or the zero vector when the length is 0.
	void Normalize();
	void Normalize(const RVVertex& other);
	void Inverse();
	void Set(float x, float y, float z);

	void Print() const;
	void Printlength() const;

	float x;
	float y;
	float z;
};


// What the mesh's per-frame loops run for every triangle (Set builds it with
// RVTriangle's constructor, Roteer turns it with Move and Roteer) is defined
// here, inline, so that those loops keep a triangle's values in registers.
// Every result is formed in double and rounded to float once.


inline RVVertex::RVVertex() : x(0), y(0), z(0)
{
}


inline RVVertex::RVVertex(float x, float y, float z) : x(x), y(y), z(z)
{
}


inline RVVertex&
RVVertex::operator+=(const RVVertex& other)
{
	x = (float)((double)x + other.x);
	y = (float)((double)y + other.y);
	z = (float)((double)z + other.z);
	return *this;
}


inline RVVertex&
RVVertex::operator-=(const RVVertex& other)
{
	x = (float)((double)x - other.x);
	y = (float)((double)y - other.y);
	z = (float)((double)z - other.z);
	return *this;
}


inline RVVertex
RVVertex::operator-(const RVVertex& other) const
{
	RVVertex difference(*this);
	return difference -= other;
}


inline RVVertex
RVVertex::operator*(const RVVertex& other) const
{
	return RVVertex((float)((double)y * other.z - (double)z * other.y),
		(float)((double)z * other.x - (double)x * other.z),
		(float)((double)x * other.y - (double)y * other.x));
}


inline RVVertex&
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


inline float
RVVertex::Length() const
{
	return (float)std::sqrt((double)x * x + (double)y * y + (double)z * z);
}


inline void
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


inline void
RVVertex::Normalize(const RVVertex& other)
{
	*this = other;
	Normalize();
}


inline void
RVVertex::Set(float x, float y, float z)
{
	this->x = x;
	this->y = y;
	this->z = z;
}

#endif
