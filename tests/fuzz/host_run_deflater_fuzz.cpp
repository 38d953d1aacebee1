// RunDeflater: any bytes, added in pieces that the input chooses, inflate
// back to themselves with zlib.
#include "tests/support/run_deflater_coding.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <zlib.h>


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 1)
		return 0;
	// Runs as long as a frame's are, out of short inputs: each byte after the
	// first repeated by the first's low bits.
	const size_t repeat = 1 + (data[0] & 0x3f) * 16;
	const size_t piece = 1 + data[0] / 64 * 500;
	std::vector<uint8_t> bytes;
	for (size_t i = 1; i < size; i++)
		bytes.insert(bytes.end(), i % 2 ? repeat : 1, data[i]);

	std::vector<uint8_t> coded = test::code_in_pieces(bytes, piece);

	std::vector<uint8_t> back(bytes.size() + 1);
	z_stream stream = {};
	inflateInit2(&stream, -15);
	stream.next_in = coded.data();
	stream.avail_in = uInt(coded.size());
	stream.next_out = back.data();
	stream.avail_out = uInt(back.size());
	const int result = inflate(&stream, Z_FINISH);
	back.resize(stream.total_out);
	inflateEnd(&stream);
	if (result != Z_STREAM_END || back != bytes) {
		std::fprintf(stderr, "inflates to other bytes (%d)\n", result);
		std::abort();
	}
	return 0;
}
