#include "host/headless/RunDeflater.h"

#include <algorithm>
#include <array>
#include <functional>
#include <queue>
#include <utility>

// The SSE2 search for runs below makes writing 1920x1080 frames 27 % faster
// than its portable branch (200 frames: 0.74 against 1.02 s), so it stays;
// ZZ_PORTABLE_PATHS builds the portable one, so that it is tested too.
#if defined(__SSE2__) && !defined(ZZ_PORTABLE_PATHS)
#define ZZ_SSE2_PATHS 1
#include <emmintrin.h>
#endif


namespace host {

namespace {

// Tokens per block: enough that a block's codes fit its bytes, few enough
// that a block codes to less than kOutputBytes.
constexpr size_t kBlockTokens = 65536;

constexpr int kLiterals = 286;
constexpr int kEndOfBlock = 256;
constexpr int kShortestMatch = 3;
constexpr int kLongestMatch = 258;

// The length codes 257 to 285: the first length of each and its extra bits.
constexpr uint16_t kLengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35,
	43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29]
	= {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// The order in which a block's header gives the code lengths' own lengths.
constexpr uint8_t kLengthOrder[19]
	= {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};


// The index of the length code of each match length.
const auto kLengthCode = [] {
	std::array<uint8_t, kLongestMatch + 1> code = {};
	for (int length = kShortestMatch, index = 0; length <= kLongestMatch; length++) {
		while (index < 28 && kLengthBase[index + 1] <= length)
			index++;
		code[size_t(length)] = uint8_t(index);
	}
	return code;
}();


// Huffman code lengths of at most `limit` bits: 0 for a symbol of frequency
// 0. Where the best code is longer, the frequencies are halved (a used
// symbol staying used) until it is not, which ends at equal frequencies at
// the latest. At least two frequencies are not 0.
std::vector<uint8_t>
code_lengths(std::vector<uint32_t> frequency, int limit)
{
	const int symbols = int(frequency.size());
	std::vector<uint8_t> lengths(size_t(symbols), 0);
	for (;;) {
		using Node = std::pair<uint64_t, int>;
		std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
		std::vector<int> parent(size_t(2 * symbols), -1);
		for (int s = 0; s < symbols; s++) {
			if (frequency[size_t(s)] > 0)
				queue.push({frequency[size_t(s)], s});
		}
		int next = symbols;
		while (queue.size() > 1) {
			const Node a = queue.top();
			queue.pop();
			const Node b = queue.top();
			queue.pop();
			parent[size_t(a.second)] = next;
			parent[size_t(b.second)] = next;
			queue.push({a.first + b.first, next++});
		}
		// Parents are made after their children: depths from the root down.
		std::vector<int> depth(size_t(next), 0);
		for (int node = next - 2; node >= 0; node--) {
			if (parent[size_t(node)] >= 0)
				depth[size_t(node)] = depth[size_t(parent[size_t(node)])] + 1;
		}
		int longest = 0;
		for (int s = 0; s < symbols; s++) {
			lengths[size_t(s)] = frequency[size_t(s)] > 0 ? uint8_t(depth[size_t(s)]) : 0;
			longest = std::max<int>(longest, lengths[size_t(s)]);
		}
		if (longest <= limit)
			return lengths;
		for (uint32_t& f : frequency) {
			if (f > 0)
				f = f / 2 | 1;
		}
	}
}


// Frequencies of which at least two are not 0, as code_lengths needs.
void
use_two(std::vector<uint32_t>& frequency)
{
	size_t used = size_t(
		std::count_if(frequency.begin(), frequency.end(), [](uint32_t f) { return f > 0; }));
	for (size_t s = 0; used < 2 && s < frequency.size(); s++) {
		if (frequency[s] == 0) {
			frequency[s] = 1;
			used++;
		}
	}
}


// The canonical codes of the lengths, bit-reversed: deflate sends a code's
// first bit first, and writes bits from the lowest up.
std::vector<uint16_t>
codes_of(const std::vector<uint8_t>& lengths)
{
	uint16_t count[16] = {};
	for (uint8_t length : lengths)
		count[length]++;
	count[0] = 0;
	uint16_t next[16] = {};
	for (int bits = 1, code = 0; bits < 16; bits++) {
		code = (code + count[bits - 1]) << 1;
		next[bits] = uint16_t(code);
	}
	std::vector<uint16_t> codes(lengths.size(), 0);
	for (size_t s = 0; s < lengths.size(); s++) {
		const int length = lengths[s];
		if (length == 0)
			continue;
		const uint16_t code = next[length]++;
		uint16_t reversed = 0;
		for (int bit = 0; bit < length; bit++)
			reversed = uint16_t(reversed | ((code >> bit) & 1) << (length - 1 - bit));
		codes[s] = reversed;
	}
	return codes;
}


// How many of the `size` bytes from `data` on equal `byte`.
size_t
run_of(const uint8_t* data, size_t size, uint8_t byte)
{
	size_t length = 0;
#if defined(ZZ_SSE2_PATHS)
	const __m128i wanted = _mm_set1_epi8(char(byte));
	for (; length + 16 <= size; length += 16) {
		const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + length));
		const unsigned differ
			= ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))) & 0xffff;
		if (differ != 0)
			return length + size_t(__builtin_ctz(differ));
	}
#endif
	while (length < size && data[length] == byte)
		length++;
	return length;
}

} // namespace


RunDeflater::RunDeflater()
{
	fTokens.reserve(kBlockTokens);
	// A block codes to less than kOutputBytes more than the caller leaves.
	fOutput.reserve(2 * kOutputBytes + kOutputBytes / 2);
}


void
RunDeflater::Add(const uint8_t* data, size_t size)
{
	size_t i = 0;
	while (i < size) {
		// A run of the byte before: matches of 3 to 258 bytes, the rest of
		// it literals.
		if (fPrevious >= 0 && data[i] == fPrevious) {
			size_t run = run_of(data + i, size - i, uint8_t(fPrevious));
			i += run;
			for (; run >= size_t(kShortestMatch); run -= std::min<size_t>(run, kLongestMatch))
				_Token(uint16_t(256 + std::min<size_t>(run, kLongestMatch) - kShortestMatch));
			for (; run > 0; run--)
				_Token(uint16_t(fPrevious));
			continue;
		}
		fPrevious = data[i];
		_Token(data[i++]);
	}
}


void
RunDeflater::Finish()
{
	_CodeBlock(true);
	if (fBitCount > 0)
		_Bits(0, 8 - fBitCount);
}


void
RunDeflater::_Token(uint16_t token)
{
	fTokens.push_back(token);
	if (fTokens.size() == kBlockTokens)
		_CodeBlock(false);
}


void
RunDeflater::_CodeBlock(bool last)
{
	// The literal and length codes; the one distance, 1, is code 0 of
	// one bit.
	std::vector<uint32_t> frequency(kLiterals, 0);
	for (uint16_t token : fTokens)
		frequency[token < 256 ? token
							  : size_t(257 + kLengthCode[size_t(token - 256 + kShortestMatch)])]++;
	frequency[kEndOfBlock] = 1;
	use_two(frequency);
	const std::vector<uint8_t> lengths = code_lengths(frequency, 15);
	const std::vector<uint16_t> codes = codes_of(lengths);
	int literals = kLiterals;
	while (literals > 257 && lengths[size_t(literals - 1)] == 0)
		literals--;

	// The code lengths, of the literal codes and then of the distance code,
	// as code-length symbols: a length, 16 (the last one 3 to 6 times more),
	// 17 (0, 3 to 10 times) or 18 (0, 11 to 138 times), each with its
	// repeat count's extra bits.
	std::vector<uint8_t> all(lengths.begin(), lengths.begin() + literals);
	all.push_back(1);
	std::vector<std::pair<uint8_t, uint8_t>> symbols;
	for (size_t i = 0; i < all.size();) {
		const uint8_t length = all[i];
		size_t run = 1;
		while (i + run < all.size() && all[i + run] == length)
			run++;
		i += run;
		if (length == 0) {
			for (; run >= 11; run -= std::min<size_t>(run, 138))
				symbols.push_back({18, uint8_t(std::min<size_t>(run, 138) - 11)});
			if (run >= 3) {
				symbols.push_back({17, uint8_t(run - 3)});
				run = 0;
			}
		} else {
			symbols.push_back({length, 0});
			run--;
			for (; run >= 3; run -= std::min<size_t>(run, 6))
				symbols.push_back({16, uint8_t(std::min<size_t>(run, 6) - 3)});
		}
		for (; run > 0; run--)
			symbols.push_back({length, 0});
	}
	std::vector<uint32_t> lengthFrequency(19, 0);
	for (const auto& symbol : symbols)
		lengthFrequency[symbol.first]++;
	use_two(lengthFrequency);
	const std::vector<uint8_t> lengthLengths = code_lengths(lengthFrequency, 7);
	const std::vector<uint16_t> lengthCodes = codes_of(lengthLengths);
	int lengthCount = 19;
	while (lengthCount > 4 && lengthLengths[kLengthOrder[lengthCount - 1]] == 0)
		lengthCount--;

	// The block's header: last or not, dynamic codes, the counts, the code
	// lengths.
	_Bits(last ? 1 : 0, 1);
	_Bits(2, 2);
	_Bits(uint32_t(literals - 257), 5);
	_Bits(0, 5);
	_Bits(uint32_t(lengthCount - 4), 4);
	for (int i = 0; i < lengthCount; i++)
		_Bits(lengthLengths[kLengthOrder[i]], 3);
	static const int kRepeatBits[3] = {2, 3, 7};
	for (const auto& [symbol, extra] : symbols) {
		_Bits(lengthCodes[symbol], lengthLengths[symbol]);
		if (symbol >= 16)
			_Bits(extra, kRepeatBits[symbol - 16]);
	}

	for (uint16_t token : fTokens) {
		if (token < 256) {
			_Bits(codes[token], lengths[token]);
			continue;
		}
		const int length = token - 256 + kShortestMatch;
		const int code = kLengthCode[size_t(length)];
		_Bits(codes[size_t(257 + code)], lengths[size_t(257 + code)]);
		_Bits(uint32_t(length - kLengthBase[code]), kLengthExtra[code]);
		// Distance 1: the one distance code, 0.
		_Bits(0, 1);
	}
	_Bits(codes[kEndOfBlock], lengths[kEndOfBlock]);
	fTokens.clear();
}


void
RunDeflater::_Bits(uint32_t value, int count)
{
	fBits |= uint64_t(value) << fBitCount;
	fBitCount += count;
	while (fBitCount >= 8) {
		fOutput.push_back(uint8_t(fBits));
		fBits >>= 8;
		fBitCount -= 8;
	}
}

} // namespace host
