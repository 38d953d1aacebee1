// Set reuses each grid point's height for all the triangles that meet there;
// it must give exactly the triangles of the literal mesh generation, which
// calls Function for every corner of every triangle.
#include <gtest/gtest.h>

#include "geometry/RVMatrix.h"
#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"
#include "surface/RVParser.h"
#include "tests/support/LiteralSet.h"

#include <bit>
#include <cstdint>

namespace {

struct Bits
{
	uint32_t x;
	uint32_t y;
	uint32_t z;

	bool operator==(const Bits&) const = default;
};


Bits
bits_of(const RVVertex& vertex)
{
	return {std::bit_cast<uint32_t>(vertex.x), std::bit_cast<uint32_t>(vertex.y),
		std::bit_cast<uint32_t>(vertex.z)};
}


// The first triangle that differs in any bit of its normal, corners or
// colour channels, or -1.
int32
first_difference(const Vozo& ours, const Vozo& literal)
{
	for (int32 i = 0; i < ours.count; i++) {
		const RVTriangle& t = ours.triangles[i];
		const RVTriangle& l = literal.triangles[i];
		bool same = bits_of(t.normal) == bits_of(l.normal);
		for (int k = 0; k < 3; k++)
			same = same && bits_of(t.vertex[k]) == bits_of(l.vertex[k]);
		same = same && t.color.red == l.color.red && t.color.green == l.color.green
			&& t.color.blue == l.color.blue;
		if (!same)
			return i;
	}
	return -1;
}


TEST(SurfaceLiteralSet, SetGivesTheLiteralTrianglesBitForBit)
{
	// Amplitudes the saver draws, its two ends among them, and a negative one.
	const float amplitudes[]
		= {0.0f, 0.1f, 0.6000000834f, 1.00000012f, -3.7252903e-08f, 0.0499999635f, -0.75f};
	for (int detail : {1, 2, 3, 5, 10, -4}) {
		Vozo ours("", nullptr, 2);
		Vozo literal("", nullptr, 2);
		Create(&ours, detail);
		Create(&literal, detail);
		ASSERT_EQ(ours.count, literal.count);
		for (float amplitude : amplitudes) {
			// Whatever the triangles held before is overwritten.
			ours.Roteer(-15, 10, 0);
			literal.Roteer(30, 0, 45);
			Set(&ours, amplitude);
			LiteralSet(&literal, amplitude);
			EXPECT_EQ(first_difference(ours, literal), -1)
				<< "detail " << detail << ", amplitude " << amplitude;
		}
	}
}

// Roteer read literally: the three matrices, their product, and every
// triangle moved by -position, turned and moved back by its own operations.
void
literal_roteer(Vozo& surface, float ax, float ay, float az)
{
	RVMatrix rx;
	rx.MakeRotateX(ax);
	RVMatrix ry;
	ry.MakeRotateY(ay);
	RVMatrix rz;
	rz.MakeRotateZ(az);
	RVMatrix rotation = (rx * ry) * rz;
	surface.orientation = surface.orientation * rotation;
	surface.position->Inverse();
	for (int32 i = 0; i < surface.count; i++)
		surface.triangles[i].Move(*surface.position);
	surface.position->Inverse();
	for (int32 i = 0; i < surface.count; i++)
		surface.triangles[i].Roteer(rotation);
	for (int32 i = 0; i < surface.count; i++)
		surface.triangles[i].Move(*surface.position);
}


TEST(SurfaceLiteralSet, RoteerGivesTheLiteralTrianglesBitForBit)
{
	// The saver's tilt about the origin, and other turns about a moved centre.
	struct Turn
	{
		float ax;
		float ay;
		float az;
		RVVertex offset;
	};
	const Turn turns[] = {{-15, 10, 0, RVVertex(0, 0, 0)}, {30, -45, 60, RVVertex(0.5f, -2, 3)},
		{180, 0, 0, RVVertex(-0.0f, 0, 0)}, {-15, 10, 0, RVVertex(1e-3f, 7, -0.25f)}};
	for (const Turn& turn : turns) {
		Vozo ours("", nullptr, 2);
		Vozo literal("", nullptr, 2);
		Create(&ours, 3);
		Create(&literal, 3);
		Set(&ours, 0.6000000834f);
		Set(&literal, 0.6000000834f);
		ours.Move(turn.offset);
		literal.Move(turn.offset);
		for (int time = 0; time < 3; time++) {
			ours.Roteer(turn.ax, turn.ay, turn.az);
			literal_roteer(literal, turn.ax, turn.ay, turn.az);
			ASSERT_EQ(first_difference(ours, literal), -1)
				<< turn.ax << " " << turn.ay << " " << turn.az << ", time " << time;
			for (int r = 0; r < 3; r++) {
				for (int col = 0; col < 3; col++) {
					EXPECT_EQ(std::bit_cast<uint32_t>(ours.orientation.m[r][col]),
						std::bit_cast<uint32_t>(literal.orientation.m[r][col]));
				}
			}
		}
	}
}

} // namespace
