// Set reuses each grid point's height for all the triangles that meet there;
// it must give exactly the triangles of the literal mesh generation, which
// calls Function for every corner of every triangle.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "bench/LiteralSet.h"
#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"
#include "surface/RVParser.h"

namespace {

struct Bits
{
	uint32_t x;
	uint32_t y;
	uint32_t z;

	bool operator==(const Bits&) const = default;
};


Bits
BitsOf(const RVVertex& vertex)
{
	return {std::bit_cast<uint32_t>(vertex.x), std::bit_cast<uint32_t>(vertex.y),
		std::bit_cast<uint32_t>(vertex.z)};
}


// The first triangle that differs in any bit of its normal, corners or
// colour channels, or -1.
int32
FirstDifference(const Vozo& ours, const Vozo& literal)
{
	for (int32 i = 0; i < ours.count; i++) {
		const RVTriangle& t = ours.triangles[i];
		const RVTriangle& l = literal.triangles[i];
		bool same = BitsOf(t.normal) == BitsOf(l.normal);
		for (int k = 0; k < 3; k++)
			same = same && BitsOf(t.vertex[k]) == BitsOf(l.vertex[k]);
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
	const float amplitudes[] = {0.0f, 0.1f, 0.6000000834f, 1.00000012f, -3.7252903e-08f,
		0.0499999635f, -0.75f};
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
			EXPECT_EQ(FirstDifference(ours, literal), -1)
				<< "detail " << detail << ", amplitude " << amplitude;
		}
	}
}

} // namespace
