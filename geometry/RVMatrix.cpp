#include "geometry/RVMatrix.h"

#include "math/Functions.h"

#include <cstdio>


namespace {

// The radian angle is rounded to float before its cosine and sine are taken;
// both are taken in double and rounded to float.
void
cos_sin(float degrees, float& cosine, float& sine)
{
	const float radians = (float)(3.141592653589793 * degrees / 180);
	cosine = (float)math::Cos((double)radians);
	sine = (float)math::Sin((double)radians);
}


void
fill(float (&m)[3][3], float m00, float m01, float m02, float m10, float m11, float m12, float m20,
	float m21, float m22)
{
	m[0][0] = m00;
	m[0][1] = m01;
	m[0][2] = m02;
	m[1][0] = m10;
	m[1][1] = m11;
	m[1][2] = m12;
	m[2][0] = m20;
	m[2][1] = m21;
	m[2][2] = m22;
}


// result = left * right, built apart so that either factor may be result.
void
multiply(const float (&left)[3][3], const float (&right)[3][3], float (&result)[3][3])
{
	float product[3][3];
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			double sum = 0;
			for (int k = 0; k < 3; k++)
				sum += (double)left[i][k] * right[k][j];
			product[i][j] = (float)sum;
		}
	}
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++)
			result[i][j] = product[i][j];
	}
}

} // namespace


RVMatrix::RVMatrix()
{
	Reset();
}


void
RVMatrix::Reset()
{
	fill(m, 1, 0, 0, 0, 1, 0, 0, 0, 1);
}


RVMatrix&
RVMatrix::operator*(const RVMatrix& other)
{
	multiply(m, other.m, m);
	return *this;
}


RVMatrix&
RVMatrix::operator*=(const RVMatrix& other)
{
	multiply(other.m, m, m);
	return *this;
}


RVMatrix&
RVMatrix::operator+(const RVMatrix& other)
{
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++)
			m[r][c] = (float)((double)m[r][c] + other.m[r][c]);
	}
	return *this;
}


RVMatrix&
RVMatrix::operator-(const RVMatrix& other)
{
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++)
			m[r][c] = (float)((double)m[r][c] - other.m[r][c]);
	}
	return *this;
}


RVMatrix&
RVMatrix::operator/(const RVMatrix&)
{
	printf("Ik ben nog niet geimplementeerd...");
	return *this;
}


RVMatrix&
RVMatrix::operator+=(float s)
{
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++)
			m[r][c] = (float)((double)m[r][c] + s);
	}
	return *this;
}


RVMatrix&
RVMatrix::operator-=(float s)
{
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++)
			m[r][c] = (float)((double)m[r][c] - s);
	}
	return *this;
}


RVMatrix&
RVMatrix::operator*=(float s)
{
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++)
			m[r][c] = (float)((double)m[r][c] * s);
	}
	return *this;
}


RVMatrix&
RVMatrix::operator/=(float s)
{
	if (s == 0) {
		Reset();
		return *this;
	}
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++)
			m[r][c] = (float)((double)m[r][c] / s);
	}
	return *this;
}


void
RVMatrix::Transponeer()
{
	const RVMatrix old(*this);
	for (int r = 0; r < 3; r++) {
		for (int c = 0; c < 3; c++)
			m[r][c] = old.m[c][r];
	}
}


RVMatrix&
RVMatrix::Getransponeerde()
{
	Transponeer();
	return *this;
}


void
RVMatrix::Invert()
{
	Transponeer();
}


RVMatrix&
RVMatrix::Inverted()
{
	Transponeer();
	return *this;
}


void
RVMatrix::MakeRotateX(float angle)
{
	float cosine;
	float sine;
	cos_sin(angle, cosine, sine);
	fill(m, 1, 0, 0, 0, cosine, sine, 0, -sine, cosine);
}


void
RVMatrix::MakeRotateY(float angle)
{
	float cosine;
	float sine;
	cos_sin(angle, cosine, sine);
	fill(m, cosine, 0, -sine, 0, 1, 0, sine, 0, cosine);
}


void
RVMatrix::MakeRotateZ(float angle)
{
	float cosine;
	float sine;
	cos_sin(angle, cosine, sine);
	fill(m, cosine, sine, 0, -sine, cosine, 0, 0, 0, 1);
}


RVMatrix&
RVMatrix::MakeMeRotateX(float angle)
{
	MakeRotateX(angle);
	return *this;
}


RVMatrix&
RVMatrix::MakeMeRotateY(float angle)
{
	MakeRotateY(angle);
	return *this;
}


RVMatrix&
RVMatrix::MakeMeRotateZ(float angle)
{
	MakeRotateZ(angle);
	return *this;
}


void
RVMatrix::Print() const
{
	printf("%f  %f  %f\n%f  %f  %f\n%f  %f  %f\n\n\n", (double)m[0][0], (double)m[0][1],
		(double)m[0][2], (double)m[1][0], (double)m[1][1], (double)m[1][2], (double)m[2][0],
		(double)m[2][1], (double)m[2][2]);
}
