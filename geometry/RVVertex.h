// A vector of three floats: a point, a direction or a displacement.
// Fixed by design: the names, texts and odd behaviour below are the module's
// defined interface, pinned by tests; see "Fixed by design" in README.md.
//
// The compound operators, and operator* with a float or a matrix, change the
// vector on their left and return it; operator+, operator- and the cross
// product (operator* with a vector) leave both operands alone.
#ifndef GEOMETRY_RVVERTEX_H
#define GEOMETRY_RVVERTEX_H

class RVMatrix;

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

#endif
