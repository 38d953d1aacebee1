// The mesh generation read as literally as it is described: every corner of
// every triangle gets its own grid coordinates and its own call of Function,
// six per cell. Set must give the same triangles bit for bit; the benchmark
// measures Set against it and a test compares the two.
#ifndef TESTS_SUPPORT_LITERAL_SET_H
#define TESTS_SUPPORT_LITERAL_SET_H

#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"
#include "surface/RVParser.h"

#include <GraphicsDefs.h>

#include <cmath>


inline RVVertex
LiteralGridPoint(float step, int i, int j, float amplitude)
{
	const float x = (float)((double)step * i - 1);
	const float y = (float)((double)step * j - 1);
	return RVVertex(x, y, Function(x, y, amplitude));
}


inline void
LiteralSet(Vozo* surface, float amplitude)
{
	const int n = (int)std::sqrt((double)(surface->count / 200));
	if (n <= 0)
		return;
	const float step = (float)(0.2 / n);
	const rgb_color white = {255, 255, 255, 255};
	for (int r = 0; r < 10 * n; r++) {
		for (int d = 0; d < 10 * n; d++) {
			const int k = 2 * (10 * n * r + d);
			surface->triangles[k] = RVTriangle(LiteralGridPoint(step, r, d, amplitude),
				LiteralGridPoint(step, r + 1, d, amplitude),
				LiteralGridPoint(step, r, d + 1, amplitude), white);
			surface->triangles[k + 1] = RVTriangle(LiteralGridPoint(step, r + 1, d, amplitude),
				LiteralGridPoint(step, r + 1, d + 1, amplitude),
				LiteralGridPoint(step, r, d + 1, amplitude), white);
		}
	}
}

#endif
