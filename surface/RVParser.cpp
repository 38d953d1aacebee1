#include "surface/RVParser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/RVBuffer.h"

// Head, nose, two eyes, chin, mouth.
const float u[6] = {0, 0, -0.2f, 0.2f, 0, 0};
const float v[6] = {0.25f, 0, 0.25f, 0.25f, -0.5f, -0.2f};
const float a[6] = {0.5f, 0.02f, 0.04f, 0.04f, 0.05f, 0.08f};
const float b[6] = {1, 0.05f, 0.02f, 0.02f, 0.05f, 0.02f};
const float c[6] = {0.7f, 0.3f, -0.2f, -0.2f, 0.3f, -0.1f};

namespace {

const int kTerms = 6;
const rgb_color kWhite = {255, 255, 255, 255};


// Both halves of the exponent, exactly as Function forms them, so that Set
// can compute the x half once per grid column and the y half once per row.
inline double
XTerm(float x, int i)
{
	const double dx = (double)x - u[i];
	return -(dx * dx) / a[i];
}


inline double
YTerm(float y, int i)
{
	const double dy = (double)-y - v[i];
	return dy * dy / b[i];
}


inline float
AddTerm(float sum, double xTerm, double yTerm, double weight)
{
	return (float)((double)sum + std::exp(xTerm - yTerm) * weight);
}


// The arithmetic of RVVertex and RVTriangle, step for step and so bit for bit,
// written out here so that the compiler can keep the values of a whole
// triangle in registers: Set and Roteer run over every triangle every frame.

// a - b and a += offset as RVVertex forms them: each component in double,
// rounded to float once. The sum or difference of two floats rounded twice,
// to double and then to float, is the one rounded to float at once (double
// has more than 2 x 24 + 2 bits), so plain float arithmetic gives the same
// bits in a third of the instructions.
inline RVVertex
Difference(const RVVertex& a, const RVVertex& b)
{
	return RVVertex(a.x - b.x, a.y - b.y, a.z - b.z);
}


inline void
Add(RVVertex& a, const RVVertex& offset)
{
	a.x = a.x + offset.x;
	a.y = a.y + offset.y;
	a.z = a.z + offset.z;
}


#if defined(__SSE2__)

// v * M for a row vector, as RVVertex::operator*= forms it, together with
// the moves to the origin and back, for the normal and the three corners of
// a triangle at once. They are its first twelve floats, so three unaligned
// loads bring them in:
//   A = (n.x, n.y, n.z, v0.x)  B = (v0.y, v0.z, v1.x, v1.y)  C = (v1.z, v2.x, v2.y, v2.z)
// The corners' moves are then one packed float add per register (each lane
// the float sum, as Add forms it); the normal's lanes add -0, which leaves
// every float as it is. Turning works on the pairs (n, v1) and (v0, v2),
// one vector per double lane: each component is (x m0 + y m1) + z m2 in
// double, rounded to float once, exactly the scalar steps.
static_assert(sizeof(RVVertex) == 3 * sizeof(float) && offsetof(RVTriangle, normal) == 0
		&& offsetof(RVTriangle, vertex) == sizeof(RVVertex),
	"a triangle's normal and corners are its first twelve floats");

class TriangleTurn
{
public:
	TriangleTurn(const float (&m)[3][3], const RVVertex& toOrigin, const RVVertex& back)
	{
		for (int row = 0; row < 3; row++) {
			for (int column = 0; column < 3; column++)
				fM[row][column] = _mm_set1_pd(m[row][column]);
		}
		Offsets(toOrigin, fToOrigin);
		Offsets(back, fBack);
	}

	void Apply(RVTriangle& triangle) const
	{
		float* const floats = &triangle.normal.x;
		const __m128 a = _mm_add_ps(_mm_loadu_ps(floats), fToOrigin[0]);
		const __m128 b = _mm_add_ps(_mm_loadu_ps(floats + 4), fToOrigin[1]);
		const __m128 c = _mm_add_ps(_mm_loadu_ps(floats + 8), fToOrigin[2]);
		const __m128d a0 = _mm_cvtps_pd(a);
		const __m128d a1 = _mm_cvtps_pd(_mm_movehl_ps(a, a));
		const __m128d b0 = _mm_cvtps_pd(b);
		const __m128d b1 = _mm_cvtps_pd(_mm_movehl_ps(b, b));
		const __m128d c0 = _mm_cvtps_pd(c);
		const __m128d c1 = _mm_cvtps_pd(_mm_movehl_ps(c, c));

		// (n, v1) and (v0, v2), component by component.
		__m128d px = _mm_unpacklo_pd(a0, b1);
		__m128d py = _mm_unpackhi_pd(a0, b1);
		__m128d pz = _mm_unpacklo_pd(a1, c0);
		__m128d qx = _mm_unpackhi_pd(a1, c0);
		__m128d qy = _mm_unpacklo_pd(b0, c1);
		__m128d qz = _mm_unpackhi_pd(b0, c1);
		Turn(px, py, pz);
		Turn(qx, qy, qz);

		// Back to the layout of A, B and C, each double rounded to float.
		const __m128 turnedA = Floats(_mm_unpacklo_pd(px, py), _mm_unpacklo_pd(pz, qx));
		const __m128 turnedB = Floats(_mm_unpacklo_pd(qy, qz), _mm_unpackhi_pd(px, py));
		const __m128 turnedC = Floats(_mm_unpackhi_pd(pz, qx), _mm_unpackhi_pd(qy, qz));
		_mm_storeu_ps(floats, _mm_add_ps(turnedA, fBack[0]));
		_mm_storeu_ps(floats + 4, _mm_add_ps(turnedB, fBack[1]));
		_mm_storeu_ps(floats + 8, _mm_add_ps(turnedC, fBack[2]));
	}

private:
	// The offset in the lanes of A, B and C; -0 in the normal's lanes.
	static void Offsets(const RVVertex& o, __m128 (&lanes)[3])
	{
		lanes[0] = _mm_setr_ps(-0.0f, -0.0f, -0.0f, o.x);
		lanes[1] = _mm_setr_ps(o.y, o.z, o.x, o.y);
		lanes[2] = _mm_setr_ps(o.z, o.x, o.y, o.z);
	}

	void Turn(__m128d& x, __m128d& y, __m128d& z) const
	{
		const __m128d newX = Column(x, y, z, 0);
		const __m128d newY = Column(x, y, z, 1);
		z = Column(x, y, z, 2);
		x = newX;
		y = newY;
	}

	__m128d Column(__m128d x, __m128d y, __m128d z, int k) const
	{
		return _mm_add_pd(
			_mm_add_pd(_mm_mul_pd(x, fM[0][k]), _mm_mul_pd(y, fM[1][k])), _mm_mul_pd(z, fM[2][k]));
	}

	static __m128 Floats(__m128d low, __m128d high)
	{
		return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
	}

	__m128d fM[3][3];
	__m128 fToOrigin[3];
	__m128 fBack[3];
};

#else

// v * M for a row vector, as RVVertex::operator*= forms it: each component
// is (x m0 + y m1) + z m2 in double, rounded to float once.
class Rotation
{
public:
	explicit Rotation(const float (&m)[3][3])
	{
		for (int k = 0; k < 3; k++) {
			for (int j = 0; j < 3; j++)
				fM[k][j] = m[k][j];
		}
	}

	void Apply(RVVertex& v) const
	{
		const double x = v.x;
		const double y = v.y;
		const double z = v.z;
		v.x = (float)(x * fM[0][0] + y * fM[1][0] + z * fM[2][0]);
		v.y = (float)(x * fM[0][1] + y * fM[1][1] + z * fM[2][1]);
		v.z = (float)(x * fM[0][2] + y * fM[1][2] + z * fM[2][2]);
	}

private:
	double fM[3][3];
};

#endif


// What RVTriangle(c0, c1, c2, kWhite) holds, built in place: the normal is
// normalise((c2 - c0) x (c1 - c0)), the zero vector for a degenerate face.
inline void
BuildTriangle(RVTriangle& triangle, const RVVertex& c0, const RVVertex& c1, const RVVertex& c2)
{
	const RVVertex edge1 = Difference(c1, c0);
	const RVVertex edge2 = Difference(c2, c0);
	const float x = (float)((double)edge2.y * edge1.z - (double)edge2.z * edge1.y);
	const float y = (float)((double)edge2.z * edge1.x - (double)edge2.x * edge1.z);
	const float z = (float)((double)edge2.x * edge1.y - (double)edge2.y * edge1.x);
	const float length = (float)std::sqrt((double)x * x + (double)y * y + (double)z * z);
	if (length == 0)
		triangle.normal = RVVertex(0, 0, 0);
	else {
		triangle.normal = RVVertex(
			(float)((double)x / length), (float)((double)y / length), (float)((double)z / length));
	}
	triangle.vertex[0] = c0;
	triangle.vertex[1] = c1;
	triangle.vertex[2] = c2;
	triangle.spare = 0;
	triangle.color = kWhite;
}

#if defined(__SSE2__)

// The two triangles of a grid cell, (p00, p10, p01) and (p10, p11, p01),
// built as BuildTriangle builds each, one per double lane: the same float
// edge differences, the same double products, sqrt and quotients (IEEE
// exact, lane by lane), each rounded to float where BuildTriangle rounds.
// The x differences are the same all down a grid column.
class CellColumn
{
public:
	CellColumn(float x0, float x1) :
		fX0(x0),
		fX1(x1),
		fEdge1X(Pair(x1 - x0, x1 - x1)),
		fEdge2X(Pair(x0 - x0, x0 - x1))
	{
	}

	void BuildCell(
		RVTriangle* pair, float y0, float y1, float l0, float l1, float r0, float r1) const
	{
		const __m128d edge1y = Pair(y0 - y0, y1 - y0);
		const __m128d edge2y = Pair(y1 - y0, y1 - y0);
		const __m128d edge1z = Pair(r0 - l0, r1 - r0);
		const __m128d edge2z = Pair(l1 - l0, l1 - r0);
		// edge2 x edge1, each component rounded to float.
		const __m128d x
			= Rounded(_mm_sub_pd(_mm_mul_pd(edge2y, edge1z), _mm_mul_pd(edge2z, edge1y)));
		const __m128d y
			= Rounded(_mm_sub_pd(_mm_mul_pd(edge2z, fEdge1X), _mm_mul_pd(fEdge2X, edge1z)));
		const __m128d z
			= Rounded(_mm_sub_pd(_mm_mul_pd(fEdge2X, edge1y), _mm_mul_pd(edge2y, fEdge1X)));
		const __m128d length = Rounded(_mm_sqrt_pd(
			_mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), _mm_mul_pd(y, y)), _mm_mul_pd(z, z))));
		// A degenerate face gets the zero vector, not 0 / 0.
		const __m128d keep = _mm_cmpneq_pd(length, _mm_setzero_pd());
		const __m128 nx = Normal(x, length, keep);
		const __m128 ny = Normal(y, length, keep);
		const __m128 nz = Normal(z, length, keep);

		Fill(pair[0], Lane0(nx), Lane0(ny), Lane0(nz));
		Fill(pair[1], Lane1(nx), Lane1(ny), Lane1(nz));
		Corner(pair[0].vertex[0], fX0, y0, l0);
		Corner(pair[0].vertex[1], fX1, y0, r0);
		Corner(pair[0].vertex[2], fX0, y1, l1);
		Corner(pair[1].vertex[0], fX1, y0, r0);
		Corner(pair[1].vertex[1], fX1, y1, r1);
		Corner(pair[1].vertex[2], fX0, y1, l1);
	}

private:
	static __m128d Pair(float first, float second)
	{
		return _mm_cvtps_pd(_mm_setr_ps(first, second, 0, 0));
	}

	// What storing to a float and reading it back as double gives.
	static __m128d Rounded(__m128d value) { return _mm_cvtps_pd(_mm_cvtpd_ps(value)); }

	static __m128 Normal(__m128d component, __m128d length, __m128d keep)
	{
		return _mm_cvtpd_ps(_mm_and_pd(keep, _mm_div_pd(component, length)));
	}

	static float Lane0(__m128 v) { return _mm_cvtss_f32(v); }

	static float Lane1(__m128 v) { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, 1)); }

	// Plain stores: RVVertex's constructor is out of line.
	static void Corner(RVVertex& corner, float x, float y, float z)
	{
		corner.x = x;
		corner.y = y;
		corner.z = z;
	}

	static void Fill(RVTriangle& triangle, float nx, float ny, float nz)
	{
		Corner(triangle.normal, nx, ny, nz);
		triangle.spare = 0;
		triangle.color = kWhite;
	}

	float fX0;
	float fX1;
	__m128d fEdge1X;
	__m128d fEdge2X;
};

#endif

} // namespace


Vozo::Vozo(const char*, RVBuffer* buffer, int mode) :
	triangles(nullptr),
	count(0),
	spare(0),
	buffer(buffer),
	mode(mode),
	position(new RVVertex(0, 0, 0))
{
}


Vozo::~Vozo()
{
	::operator delete(triangles);
	delete position;
}


void
Vozo::Roteer(float ax, float ay, float az)
{
	RVMatrix aboutX;
	aboutX.MakeRotateX(ax);
	RVMatrix aboutY;
	aboutY.MakeRotateY(ay);
	RVMatrix aboutZ;
	aboutZ.MakeRotateZ(az);
	// Each product is left in its left operand as well.
	const RVMatrix rotation = (aboutX * aboutY) * aboutZ;
	orientation = orientation * rotation;

	// The triangles are independent, so each one can be taken to the origin,
	// turned and brought back in one pass.
	RVVertex toOrigin = *position;
	toOrigin.Inverse();
	const RVVertex back = *position;
#if defined(__SSE2__)
	const TriangleTurn turn(rotation.m, toOrigin, back);
	for (int32 i = 0; i < count; i++)
		turn.Apply(triangles[i]);
#else
	const Rotation turn(rotation.m);
	for (int32 i = 0; i < count; i++) {
		RVTriangle& triangle = triangles[i];
		for (RVVertex& corner : triangle.vertex) {
			Add(corner, toOrigin);
			turn.Apply(corner);
			Add(corner, back);
		}
		turn.Apply(triangle.normal);
	}
#endif
}


void
Vozo::Move(const RVVertex& offset)
{
	*position += offset;
	for (int32 i = 0; i < count; i++)
		triangles[i].Move(offset);
}


void
Vozo::BeginPosition()
{
	RVVertex toOrigin = *position;
	toOrigin.Inverse();
	position->Set(0, 0, 0);
	orientation.Invert();
	for (int32 i = 0; i < count; i++) {
		triangles[i].Move(toOrigin);
		triangles[i].Roteer(orientation);
	}
	orientation.Reset();
}


void
Vozo::SetMode(int mode)
{
	if ((uint32)mode <= 3)
		this->mode = mode;
}


void
Vozo::Draw()
{
	const uint32 drawMode = (uint32)mode;
	if (drawMode > 3) {
		printf("Invalid draw mode...\n");
		return;
	}

	if (drawMode == 0) {
		for (int32 i = 0; i < count; i++)
			buffer->DrawDot(triangles[i]);
		return;
	}

	if (drawMode == 3)
		Calculate();
	for (int32 i = 0; i < count; i++) {
		RVTriangle& triangle = triangles[i];
		// Faces with z = -0 and degenerate ones are drawn, NaN ones are not.
		if (!(triangle.normal.z <= 0))
			continue;
		if (drawMode == 1)
			buffer->DrawWire(triangle);
		else if (drawMode == 2)
			buffer->DrawFlat(triangle);
		else
			buffer->DrawGourand(triangle);
	}
}


void
Vozo::Calculate()
{
}


void
Create(Vozo* surface, int detail)
{
	// Unsigned, so that a detail far outside 1..10 wraps instead of overflowing.
	const uint32 magnitude = (uint32)detail;
	const int32 count = (int32)(magnitude * 2 * magnitude * 100);
	const size_t elements = count > 0 ? (size_t)count : 0;

	RVTriangle* array = static_cast<RVTriangle*>(::operator new(elements * sizeof(RVTriangle)));
	const RVVertex origin(0, 0, 0);
	std::uninitialized_fill_n(array, elements, RVTriangle(origin, origin, origin, kWhite));

	::operator delete(surface->triangles);
	surface->triangles = array;
	surface->count = count;
	Set(surface, 0);
}


void
Set(Vozo* surface, float amplitude)
{
	const int32 cells = surface->count / 200;
	if (cells <= 0)
		return;
	const int n = (int)std::sqrt((double)cells);
	const float step = (float)(0.2 / n);
	const int lines = 10 * n + 1;

	// The grid's scratch: on the stack for every detail the panel offers, so
	// that a frame allocates nothing; on the heap for larger ones.
	constexpr int kStackLines = 10 * 25 + 1;
	float stackFloats[3 * kStackLines];
	double stackTerms[kTerms * kStackLines];
	std::unique_ptr<float[]> heapFloats;
	std::unique_ptr<double[]> heapTerms;
	float* floats = stackFloats;
	double* yTerms = stackTerms;
	if (lines > kStackLines) {
		heapFloats.reset(new float[3 * (size_t)lines]);
		heapTerms.reset(new double[kTerms * (size_t)lines]);
		floats = heapFloats.get();
		yTerms = heapTerms.get();
	}
	// X and Y are formed alike, so one list serves both.
	float* const line = floats;
	// Heights of grid column r (left) and r + 1 (right).
	float* left = floats + lines;
	float* right = floats + 2 * lines;

	for (int i = 0; i < lines; i++)
		line[i] = (float)((double)step * i - 1);

	double weight[kTerms];
	for (int i = 0; i < kTerms; i++)
		weight[i] = (double)amplitude * c[i];

	for (int j = 0; j < lines; j++) {
		for (int i = 0; i < kTerms; i++)
			yTerms[(size_t)j * kTerms + i] = YTerm(line[j], i);
	}

	// exp() of these exponents is finite, so every term is a zero of either
	// sign when the amplitude is zero, and the sum stays +0.
	const bool flat = amplitude == 0;
	const auto heightsAt = [&](int column, float* heights) {
		if (flat) {
			std::fill(heights, heights + lines, 0.0f);
			return;
		}
		double xTerms[kTerms];
		for (int i = 0; i < kTerms; i++)
			xTerms[i] = XTerm(line[column], i);
		for (int j = 0; j < lines; j++) {
			const double* y = &yTerms[(size_t)j * kTerms];
			float sum = 0;
			for (int i = 0; i < kTerms; i++)
				sum = AddTerm(sum, xTerms[i], y[i], weight[i]);
			heights[j] = sum;
		}
	};

	heightsAt(0, left);
	RVTriangle* triangle = surface->triangles;
	for (int r = 0; r < lines - 1; r++) {
		heightsAt(r + 1, right);
		const float x0 = line[r];
		const float x1 = line[r + 1];
#if defined(__SSE2__)
		const CellColumn column(x0, x1);
		for (int d = 0; d < lines - 1; d++) {
			column.BuildCell(
				triangle, line[d], line[d + 1], left[d], left[d + 1], right[d], right[d + 1]);
			triangle += 2;
		}
#else
		for (int d = 0; d < lines - 1; d++) {
			const RVVertex p00(x0, line[d], left[d]);
			const RVVertex p10(x1, line[d], right[d]);
			const RVVertex p01(x0, line[d + 1], left[d + 1]);
			const RVVertex p11(x1, line[d + 1], right[d + 1]);
			BuildTriangle(*triangle++, p00, p10, p01);
			BuildTriangle(*triangle++, p10, p11, p01);
		}
#endif
		std::swap(left, right);
	}
}


float
Function(float x, float y, float amplitude)
{
	float sum = 0;
	for (int i = 0; i < kTerms; i++)
		sum = AddTerm(sum, XTerm(x, i), YTerm(y, i), (double)amplitude * c[i]);
	return sum;
}


void
SetColor(rgb_color& color, int red, int green, int blue)
{
	color.red = (uint8)red;
	color.green = (uint8)green;
	color.blue = (uint8)blue;
}
