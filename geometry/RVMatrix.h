// A 3 x 3 float matrix, stored row by row, used for rotations.
// Fixed by design: the names, texts and odd behaviour below are the module's
// defined interface, pinned by tests; see "Fixed by design" in README.md.
//
// Points are row vectors on the left of the matrix (v' = v * M), so the
// product A * B applies A first. Every operator changes the matrix on its
// left and returns it; operator* and operator*= multiply in opposite orders.
#ifndef GEOMETRY_RVMATRIX_H
#define GEOMETRY_RVMATRIX_H

class RVMatrix
{
public:
	RVMatrix();

	void Reset();

	// This matrix becomes this * other.
	RVMatrix& operator*(const RVMatrix& other);
	// This matrix becomes other * this.
	RVMatrix& operator*=(const RVMatrix& other);
	RVMatrix& operator+(const RVMatrix& other);
	RVMatrix& operator-(const RVMatrix& other);
	// Not implemented: prints a note and changes nothing.
	RVMatrix& operator/(const RVMatrix& other);
	RVMatrix& operator+=(float s);
	RVMatrix& operator-=(float s);
	RVMatrix& operator*=(float s);
	// A zero divisor (+0 or -0) gives the identity.
	RVMatrix& operator/=(float s);

	void Transponeer();
	RVMatrix& Getransponeerde();
	// The inverse of a rotation: the transpose, whatever the matrix holds.
	void Invert();
	RVMatrix& Inverted();

	// Angles in degrees; the whole matrix is overwritten.
	void MakeRotateX(float angle);
	void MakeRotateY(float angle);
	void MakeRotateZ(float angle);
	RVMatrix& MakeMeRotateX(float angle);
	RVMatrix& MakeMeRotateY(float angle);
	RVMatrix& MakeMeRotateZ(float angle);

	void Print() const;

	float m[3][3];
};

#endif
