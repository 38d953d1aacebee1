// The face surface: a triangle mesh of a height field made of six Gaussian
// terms over the square -1..1, with its rotation, translation and drawing.
// Fixed by design: the names, texts and odd behaviour below are the module's
// defined interface, pinned by tests; see "Fixed by design" in README.md.
#ifndef SURFACE_RVPARSER_H
#define SURFACE_RVPARSER_H

#include "geometry/RVMatrix.h"
#include "geometry/RVTriangle.h"
#include "geometry/RVVertex.h"

#include <GraphicsDefs.h>
#include <SupportDefs.h>

#include <vector>

class RVBuffer;

// The face: term i is centred at (u[i], -v[i]); a[i] and b[i] divide the
// squared distances in x and y, c[i] weighs the term.
extern const float u[6];
extern const float v[6];
extern const float a[6];
extern const float b[6];
extern const float c[6];

class Vozo
{
public:
	// The name is not used. Any mode is stored; Draw reports one outside 0..3.
	Vozo(const char* name, RVBuffer* buffer, int mode);
	// Releases the triangle array and the position.
	~Vozo();

	Vozo(const Vozo&) = delete;
	Vozo& operator=(const Vozo&) = delete;

	// Turns the mesh about position: about x first, then y, then z (degrees).
	void Roteer(float ax, float ay, float az);
	void Move(const RVVertex& offset);
	// Undoes the moves and rotations since the last call.
	void BeginPosition();
	// Ignores a mode outside 0..3.
	void SetMode(int mode);
	// 0: dots, 1: wire frame, 2: flat shaded, 3: Gouraud (draws nothing);
	// modes 1 to 3 skip triangles whose normal points away (z > 0).
	void Draw();
	void Calculate();

	RVTriangle* triangles;
	int32 count;
	int32 spare;
	RVBuffer* buffer;
	int32 mode;
	RVMatrix orientation;
	RVVertex* position;

private:
	friend void Create(Vozo* surface, int detail);
	friend void Set(Vozo* surface, float amplitude);

	// exp() of each grid point's six exponents, in Set's order: they do not
	// depend on the amplitude, so Create works them out once for the grid.
	std::vector<double> fExponentials;
};

// Makes the mesh of 200 x detail^2 triangles, flat (amplitude 0).
void Create(Vozo* surface, int detail);
// Regenerates every triangle, unrotated, for the amplitude.
void Set(Vozo* surface, float amplitude);
// The height of the face at (x, y).
float Function(float x, float y, float amplitude);
// Stores the low 8 bits of each channel; alpha is kept.
void SetColor(rgb_color& color, int red, int green, int blue);

#endif
