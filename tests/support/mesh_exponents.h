// The exponents whose exponentials the mesh's heights are made of: one per grid point and term
// of the height function, formed as Function forms them, in the order Set takes them.
#ifndef TESTS_SUPPORT_MESH_EXPONENTS_H
#define TESTS_SUPPORT_MESH_EXPONENTS_H

#include "surface/RVParser.h"

#include <vector>

namespace test {

inline std::vector<double>
MeshExponents(int detail)
{
	const float step = (float)(0.2 / detail);
	std::vector<float> line(10 * detail + 1);
	for (int i = 0; i <= 10 * detail; i++)
		line[i] = (float)((double)step * i - 1);
	std::vector<double> exponents;
	for (float x : line) {
		for (float y : line) {
			for (int t = 0; t < 6; t++) {
				const double dx = (double)x - u[t];
				const double dy = (double)-y - v[t];
				exponents.push_back(-(dx * dx) / a[t] - dy * dy / b[t]);
			}
		}
	}
	return exponents;
}

} // namespace test

#endif
