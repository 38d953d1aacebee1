// The bytes coded by RunDeflater, added `piece` at a time and its output
// taken away as the PNG writer takes it, so that the coder never grows.
#ifndef TESTS_SUPPORT_RUN_DEFLATER_CODING_H
#define TESTS_SUPPORT_RUN_DEFLATER_CODING_H

#include "host/headless/RunDeflater.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>


namespace test {

inline std::vector<uint8_t>
code_in_pieces(const std::vector<uint8_t>& bytes, size_t piece)
{
	host::RunDeflater deflater;
	std::vector<uint8_t> coded;
	for (size_t i = 0; i < bytes.size(); i += piece) {
		deflater.Add(bytes.data() + i, std::min(piece, bytes.size() - i));
		if (deflater.Output().size() >= host::RunDeflater::kOutputBytes) {
			coded.insert(coded.end(), deflater.Output().begin(), deflater.Output().end());
			deflater.Output().clear();
		}
	}
	deflater.Finish();
	coded.insert(coded.end(), deflater.Output().begin(), deflater.Output().end());
	return coded;
}

} // namespace test

#endif
