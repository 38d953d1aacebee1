// The mesh and the frames with the module's own exp, sin and cos are those that the C library's
// give, computed here on the same machine: for every detail the panel offers, over the
// amplitudes of a whole rise and fall.
#include <gtest/gtest.h>

#include "geometry/RVMatrix.h"
#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"
#include "render/RVBuffer.h"
#include "saver/ZIDoziziZivaz.h"
#include "surface/RVParser.h"

#include <GraphicsDefs.h>
#include <Rect.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const rgb_color kWhite = {255, 255, 255, 255};


// The amplitudes of the saver's first 40 frames: up to 1 and down again.
std::vector<float>
cycle_amplitudes()
{
	float amplitude = 0.05f;
	float step = 0.05f;
	std::vector<float> amplitudes;
	for (int frame = 0; frame < 40; frame++) {
		StepAmplitude(amplitude, step);
		amplitudes.push_back(amplitude);
	}
	return amplitudes;
}


// The height function, formed as the module forms it, with the C library's exp.
float
c_library_height(float x, float y, float amplitude)
{
	float sum = 0;
	for (int i = 0; i < 6; i++) {
		const double dx = (double)x - u[i];
		const double dy = (double)-y - v[i];
		const double exponent = -(dx * dx) / a[i] - dy * dy / b[i];
		sum = (float)((double)sum + std::exp(exponent) * ((double)amplitude * c[i]));
	}
	return sum;
}


// Set's mesh with those heights.
void
c_library_set(Vozo& surface, int detail, float amplitude)
{
	const int lines = 10 * detail + 1;
	const float step = (float)(0.2 / detail);
	std::vector<float> line(lines);
	for (int i = 0; i < lines; i++)
		line[i] = (float)((double)step * i - 1);
	std::vector<float> heights((size_t)lines * lines);
	for (int i = 0; i < lines; i++) {
		for (int j = 0; j < lines; j++)
			heights[(size_t)i * lines + j] = c_library_height(line[i], line[j], amplitude);
	}
	const auto point
		= [&](int i, int j) { return RVVertex(line[i], line[j], heights[(size_t)i * lines + j]); };
	RVTriangle* triangle = surface.triangles;
	for (int r = 0; r < lines - 1; r++) {
		for (int d = 0; d < lines - 1; d++) {
			*triangle++ = RVTriangle(point(r, d), point(r + 1, d), point(r, d + 1), kWhite);
			*triangle++ = RVTriangle(point(r + 1, d), point(r + 1, d + 1), point(r, d + 1), kWhite);
		}
	}
}


// The rotation of MakeRotateX (axis 0), MakeRotateY (1) or MakeRotateZ (2) with the C
// library's cos and sin: the two other axes i, j carry cos, sin on row i and -sin, cos on j.
RVMatrix
c_library_rotation(int axis, float degrees)
{
	const float radians = (float)(3.141592653589793 * degrees / 180);
	const float cosine = (float)std::cos((double)radians);
	const float sine = (float)std::sin((double)radians);
	const int i = (axis + 1) % 3;
	const int j = (axis + 2) % 3;
	RVMatrix rotation;
	rotation.m[i][i] = cosine;
	rotation.m[i][j] = sine;
	rotation.m[j][i] = -sine;
	rotation.m[j][j] = cosine;
	return rotation;
}


// Vozo::Roteer with those rotations.
void
c_library_roteer(Vozo& surface, float ax, float ay, float az)
{
	RVMatrix aboutX = c_library_rotation(0, ax);
	const RVMatrix aboutY = c_library_rotation(1, ay);
	const RVMatrix aboutZ = c_library_rotation(2, az);
	const RVMatrix rotation = (aboutX * aboutY) * aboutZ;
	RVVertex toOrigin = *surface.position;
	toOrigin.Inverse();
	const RVVertex back = *surface.position;
	for (int32 i = 0; i < surface.count; i++) {
		surface.triangles[i].Move(toOrigin);
		surface.triangles[i].Roteer(rotation);
		surface.triangles[i].Move(back);
	}
}


bool
same_bits(const RVVertex& one, const RVVertex& other)
{
	return std::bit_cast<std::uint32_t>(one.x) == std::bit_cast<std::uint32_t>(other.x)
		&& std::bit_cast<std::uint32_t>(one.y) == std::bit_cast<std::uint32_t>(other.y)
		&& std::bit_cast<std::uint32_t>(one.z) == std::bit_cast<std::uint32_t>(other.z);
}


// The first triangle that differs in a bit of its normal or corners, or -1.
int32
first_difference(const Vozo& ours, const Vozo& theirs)
{
	for (int32 i = 0; i < ours.count; i++) {
		const RVTriangle& one = ours.triangles[i];
		const RVTriangle& other = theirs.triangles[i];
		bool same = same_bits(one.normal, other.normal);
		for (int k = 0; k < 3; k++)
			same = same && same_bits(one.vertex[k], other.vertex[k]);
		if (!same)
			return i;
	}
	return -1;
}


// A surface of the saver's mode drawing into a buffer of the saver's scale for its bounds.
struct Scene
{
	Scene(BRect bounds, int detail) :
		buffer(bounds, float(int32(double(bounds.bottom) - bounds.top) / 2)),
		surface("", &buffer, 2)
	{
		Create(&surface, detail);
	}

	RVBuffer buffer;
	Vozo surface;
};

} // namespace


TEST(SurfaceCLibrary, MeshIsTheCLibrarysAtEveryDetailAndAmplitude)
{
	const BRect bounds(0, 0, 15, 15);
	for (int detail = 1; detail <= 10; detail++) {
		Scene ours(bounds, detail);
		Scene theirs(bounds, detail);
		for (float amplitude : cycle_amplitudes()) {
			Set(&ours.surface, amplitude);
			c_library_set(theirs.surface, detail, amplitude);
			ASSERT_EQ(first_difference(ours.surface, theirs.surface), -1)
				<< "detail " << detail << ", amplitude " << amplitude;
		}
	}
}


TEST(SurfaceCLibrary, FramesAreTheCLibrarysOverACycle)
{
	for (const BRect bounds : {BRect(0, 0, 319, 239), BRect(0, 0, 96, 60)}) {
		for (int detail = 1; detail <= 10; detail++) {
			Scene ours(bounds, detail);
			Scene theirs(bounds, detail);
			int frame = 0;
			for (float amplitude : cycle_amplitudes()) {
				ours.buffer.Clear();
				Set(&ours.surface, amplitude);
				ours.surface.Roteer(-15, 10, 0);
				ours.surface.Draw();
				ours.buffer.MakeReady();

				theirs.buffer.Clear();
				c_library_set(theirs.surface, detail, amplitude);
				c_library_roteer(theirs.surface, -15, 10, 0);
				theirs.surface.Draw();
				theirs.buffer.MakeReady();

				ASSERT_EQ(0,
					std::memcmp(
						ours.buffer.Bits(), theirs.buffer.Bits(), (size_t)ours.buffer.BitsLength()))
					<< bounds.Width() + 1 << "x" << bounds.Height() + 1 << ", detail " << detail
					<< ", frame " << frame;
				frame++;
			}
		}
	}
}
