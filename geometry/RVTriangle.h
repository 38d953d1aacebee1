// One face of the mesh: normal, three corners, a spare value and a colour.
// Fixed by design: the names, texts and odd behaviour below are the module's
// defined interface, pinned by tests; see "Fixed by design" in README.md.
#ifndef GEOMETRY_RVTRIANGLE_H
#define GEOMETRY_RVTRIANGLE_H

#include "geometry/RVMatrix.h"
#include "geometry/RVVertex.h"

#include <GraphicsDefs.h>

class RVTriangle
{
public:
	// The normal is normalise((c2 - c0) x (c1 - c0)): it points to the side
	// from which c0, c1, c2 run clockwise; (0, 0, 0) for a degenerate face.
	RVTriangle(const RVVertex& c0, const RVVertex& c1, const RVVertex& c2, rgb_color color);

	// True when p equals one of the corners exactly.
	bool IsPoint(const RVVertex& p) const;
	// Smallest and largest corner y; on ties (and NaN) the later corner wins.
	float MinPar() const;
	float MaxPar() const;
	// Moves the corners only; the normal stays.
	void Move(const RVVertex& offset);
	// Corners and normal times the matrix, as row vectors.
	void Roteer(const RVMatrix& matrix);

	RVVertex normal;
	RVVertex vertex[3];
	// Nothing reads it; a new triangle holds 0.
	float spare;
	rgb_color color;
};


// Inline: Set builds every triangle of the mesh with the constructor, and
// Roteer turns each one with Move and Roteer, every frame.


inline RVTriangle::RVTriangle(
	const RVVertex& c0, const RVVertex& c1, const RVVertex& c2, rgb_color color) :
	vertex{c0, c1, c2},
	spare(0),
	color(color)
{
	const RVVertex edge1 = vertex[1] - vertex[0];
	const RVVertex edge2 = vertex[2] - vertex[0];
	normal.Normalize(edge2 * edge1);
}


inline void
RVTriangle::Move(const RVVertex& offset)
{
	for (RVVertex& corner : vertex)
		corner += offset;
}


inline void
RVTriangle::Roteer(const RVMatrix& matrix)
{
	for (RVVertex& corner : vertex)
		corner *= matrix;
	normal *= matrix;
}

#endif
