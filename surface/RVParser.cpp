#include "surface/RVParser.h"

#include "math/Functions.h"
#include "render/RVBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <utility>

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
x_term(float x, int i)
{
	const double dx = (double)x - u[i];
	return -(dx * dx) / a[i];
}


inline double
y_term(float y, int i)
{
	const double dy = (double)-y - v[i];
	return dy * dy / b[i];
}


inline double
exponential(double xTerm, double yTerm)
{
	return math::Exp(xTerm - yTerm);
}


inline float
add_term(float sum, double exponential, double weight)
{
	return (float)((double)sum + exponential * weight);
}


// The grid's lines for a mesh of `count` triangles, 0 for none: X and Y are
// formed alike, so one list serves both.
int
grid_lines(int32 count)
{
	const int32 cells = count / 200;
	if (cells <= 0)
		return 0;
	return 10 * (int)std::sqrt((double)cells) + 1;
}


float
grid_line(int lines, int i)
{
	const float step = (float)(0.2 / ((lines - 1) / 10));
	return (float)((double)step * i - 1);
}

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
	for (int32 i = 0; i < count; i++) {
		RVTriangle& triangle = triangles[i];
		triangle.Move(toOrigin);
		triangle.Roteer(rotation);
		triangle.Move(back);
	}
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

	const int lines = grid_lines(count);
	std::vector<double>& table = surface->fExponentials;
	table.assign((size_t)lines * lines * kTerms, 0);
	double* exponent = table.data();
	for (int column = 0; column < lines; column++) {
		const float x = grid_line(lines, column);
		for (int j = 0; j < lines; j++) {
			const float y = grid_line(lines, j);
			for (int i = 0; i < kTerms; i++)
				*exponent++ = exponential(x_term(x, i), y_term(y, i));
		}
	}
	Set(surface, 0);
}


void
Set(Vozo* surface, float amplitude)
{
	const int lines = grid_lines(surface->count);
	if (lines == 0)
		return;

	// The grid's scratch: on the stack for every detail the panel offers, so
	// that a frame allocates nothing; on the heap for larger ones.
	constexpr int kStackLines = 10 * 25 + 1;
	float stackFloats[3 * kStackLines];
	std::unique_ptr<float[]> heapFloats;
	float* floats = stackFloats;
	if (lines > kStackLines) {
		heapFloats.reset(new float[3 * (size_t)lines]);
		floats = heapFloats.get();
	}
	float* const line = floats;
	// Heights of grid column r (left) and r + 1 (right).
	float* left = floats + lines;
	float* right = floats + 2 * lines;

	for (int i = 0; i < lines; i++)
		line[i] = grid_line(lines, i);

	double weight[kTerms];
	for (int i = 0; i < kTerms; i++)
		weight[i] = (double)amplitude * c[i];

	// Create's table, unless the count was changed since.
	const std::vector<double>& table = surface->fExponentials;
	const double* exponentials
		= table.size() == (size_t)lines * lines * kTerms ? table.data() : nullptr;

	// exp() of these exponents is finite, so every term is a zero of either
	// sign when the amplitude is zero, and the sum stays +0.
	const bool flat = amplitude == 0;
	const auto heightsAt = [&](int column, float* heights) {
		if (flat) {
			std::fill(heights, heights + lines, 0.0f);
			return;
		}
		const double* columnTable
			= exponentials != nullptr ? exponentials + (size_t)column * lines * kTerms : nullptr;
		for (int j = 0; j < lines; j++) {
			float sum = 0;
			for (int i = 0; i < kTerms; i++) {
				const double e = columnTable != nullptr
					? columnTable[(size_t)j * kTerms + i]
					: exponential(x_term(line[column], i), y_term(line[j], i));
				sum = add_term(sum, e, weight[i]);
			}
			heights[j] = sum;
		}
	};

	heightsAt(0, left);
	RVTriangle* triangle = surface->triangles;
	for (int r = 0; r < lines - 1; r++) {
		heightsAt(r + 1, right);
		const float x0 = line[r];
		const float x1 = line[r + 1];
		for (int d = 0; d < lines - 1; d++) {
			const RVVertex p00(x0, line[d], left[d]);
			const RVVertex p10(x1, line[d], right[d]);
			const RVVertex p01(x0, line[d + 1], left[d + 1]);
			const RVVertex p11(x1, line[d + 1], right[d + 1]);
			*triangle++ = RVTriangle(p00, p10, p01, kWhite);
			*triangle++ = RVTriangle(p10, p11, p01, kWhite);
		}
		std::swap(left, right);
	}
}


float
Function(float x, float y, float amplitude)
{
	float sum = 0;
	for (int i = 0; i < kTerms; i++)
		sum = add_term(sum, exponential(x_term(x, i), y_term(y, i)), (double)amplitude * c[i]);
	return sum;
}


void
SetColor(rgb_color& color, int red, int green, int blue)
{
	color.red = (uint8)red;
	color.green = (uint8)green;
	color.blue = (uint8)blue;
}
