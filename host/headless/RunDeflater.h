// A deflate coder for pictures of flat colour: every byte is a literal or
// part of a match of the byte before it (a distance of 1), in blocks of
// Huffman codes of their own. The filtered rows of the saver's frames are
// almost all runs of 0, which it finds 16 bytes at a time; zlib's fastest
// level, told to look for the same runs, takes three times as long for
// files of the same size.
#ifndef HOST_HEADLESS_RUN_DEFLATER_H
#define HOST_HEADLESS_RUN_DEFLATER_H

#include <cstddef>
#include <cstdint>
#include <vector>


namespace host {

class RunDeflater
{
public:
	// Takes all its memory here, so that coding never allocates as long as
	// the caller takes the output away whenever it is kOutputBytes or more.
	RunDeflater();

	static constexpr size_t kOutputBytes = 256 * 1024;

	// Codes the bytes after those added before.
	void Add(const uint8_t* data, size_t size);
	// Ends the stream: the last block, its last byte padded.
	void Finish();
	// The stream coded so far, less what the caller took away.
	std::vector<uint8_t>& Output() { return fOutput; }

private:
	void _Token(uint16_t token);
	void _CodeBlock(bool last);
	void _Bits(uint32_t value, int count);

	// A literal below 256, a match of length L as 256 + L - 3.
	std::vector<uint16_t> fTokens;
	// The byte added last, -1 before any.
	int fPrevious = -1;
	uint64_t fBits = 0;
	int fBitCount = 0;
	std::vector<uint8_t> fOutput;
};

} // namespace host

#endif
