// RunDeflater: what it codes inflates back to the bytes it was given, fed in
// any pieces, through runs longer than a match, blocks and noise.
#include <gtest/gtest.h>

#include "tests/support/run_deflater_coding.h"

#include <random>
#include <vector>

#include <zlib.h>


namespace {

// The bytes added `piece` at a time, coded and inflated by zlib.
std::vector<uint8_t>
round_trip(const std::vector<uint8_t>& bytes, size_t piece)
{
	std::vector<uint8_t> coded = test::code_in_pieces(bytes, piece);

	std::vector<uint8_t> back(bytes.size() + 1);
	z_stream stream = {};
	EXPECT_EQ(inflateInit2(&stream, -15), Z_OK);
	stream.next_in = coded.data();
	stream.avail_in = uInt(coded.size());
	stream.next_out = back.data();
	stream.avail_out = uInt(back.size());
	EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << (stream.msg ? stream.msg : "");
	// Nothing after the stream's end.
	EXPECT_EQ(stream.avail_in, 0u);
	back.resize(stream.total_out);
	inflateEnd(&stream);
	return back;
}

} // namespace


TEST(HostRunDeflater, InflatesToTheBytesItWasGiven)
{
	std::mt19937 random(9);
	std::vector<uint8_t> noise(400000);
	for (uint8_t& byte : noise)
		byte = uint8_t(random());
	// Short runs of a few values among long runs of 0, as filtered frames are.
	std::vector<uint8_t> frame(700000);
	for (size_t i = 0; i < frame.size(); i++)
		frame[i] = i % 997 < 13 ? uint8_t(random() % 3 * 40) : 0;
	std::vector<uint8_t> runs;
	for (size_t length : {1, 2, 3, 4, 257, 258, 259, 260, 261, 516, 517, 100000})
		runs.insert(runs.end(), length, uint8_t(length));

	const struct
	{
		const char* name;
		std::vector<uint8_t> bytes;
	} cases[] = {
		{"nothing", {}},
		{"one byte", {7}},
		{"zeros", std::vector<uint8_t>(300000, 0)},
		{"runs of every length", runs},
		{"a frame", frame},
		{"noise", noise},
	};
	for (const auto& c : cases) {
		for (size_t piece : {size_t(1), size_t(5761), size_t(1) << 20}) {
			SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
			if (piece == 1 && c.bytes.size() > 10000)
				continue;
			EXPECT_TRUE(round_trip(c.bytes, piece) == c.bytes);
		}
	}
}
