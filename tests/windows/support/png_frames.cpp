#include "tests/windows/support/png_frames.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <zlib.h>


namespace test {

namespace {

uint32_t
big_endian(const unsigned char* bytes)
{
	return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}


int
paeth(int a, int b, int c)
{
	const int p = a + b - c;
	const int pa = std::abs(p - a);
	const int pb = std::abs(p - b);
	const int pc = std::abs(p - c);
	return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}


// The PNG's pixels, or an empty frame with `error` set: 8-bit RGB or RGBA,
// not interlaced.
Frame
decode_png(const std::string& file, std::string& error)
{
	static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
	if (file.size() < 8 || std::memcmp(bytes, kSignature, 8) != 0) {
		error = "not a PNG file";
		return {};
	}
	Frame frame;
	int channels = 0;
	std::string compressed;
	for (size_t at = 8; at + 12 <= file.size();) {
		const uint32_t length = big_endian(bytes + at);
		if (at + 12 + length > file.size())
			break;
		const std::string type(file, at + 4, 4);
		const unsigned char* data = bytes + at + 8;
		if (type == "IHDR" && length == 13) {
			frame.width = int(big_endian(data));
			frame.height = int(big_endian(data + 4));
			channels = data[9] == 2 ? 3 : data[9] == 6 ? 4 : 0;
			if (data[8] != 8 || channels == 0 || data[12] != 0) {
				error = "not an 8-bit RGB PNG file without interlacing";
				return {};
			}
		} else if (type == "IDAT")
			compressed.append(reinterpret_cast<const char*>(data), length);
		at += 12 + length;
	}
	const size_t stride = size_t(frame.width) * channels;
	std::vector<unsigned char> rows(size_t(frame.height) * (stride + 1));
	uLongf size = uLongf(rows.size());
	if (channels == 0
		|| uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
			   uLong(compressed.size()))
			!= Z_OK
		|| size != rows.size()) {
		error = "its pixels cannot be read";
		return {};
	}
	std::vector<unsigned char> previous(stride, 0);
	std::vector<unsigned char> row(stride);
	frame.words.reserve(size_t(frame.width) * frame.height);
	for (int y = 0; y < frame.height; y++) {
		const unsigned char* line = rows.data() + size_t(y) * (stride + 1);
		const int filter = line[0];
		for (size_t i = 0; i < stride; i++) {
			const int left = i >= size_t(channels) ? row[i - channels] : 0;
			const int up = previous[i];
			const int corner = i >= size_t(channels) ? previous[i - channels] : 0;
			const int predicted = filter == 1 ? left
				: filter == 2                 ? up
				: filter == 3                 ? (left + up) / 2
				: filter == 4                 ? paeth(left, up, corner)
											  : 0;
			row[i] = (unsigned char)(line[1 + i] + predicted);
		}
		for (int x = 0; x < frame.width; x++) {
			const unsigned char* pixel = row.data() + size_t(x) * channels;
			frame.words.push_back(uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2]);
		}
		previous = row;
	}
	return frame;
}

} // namespace


std::string
headless_run(int width, int height, int detail, int frames)
{
	return std::string(ZZ_HEADLESS_FRAMES) + "/" + std::to_string(width) + "x"
		+ std::to_string(height) + "-d" + std::to_string(detail) + "-" + std::to_string(frames);
}


std::vector<Frame>
read_headless_frames(const std::string& run, int count)
{
	std::vector<Frame> frames;
	for (int index = 0; index < count; index++) {
		char name[32];
		std::snprintf(name, sizeof(name), "/frame-%04d.png", index);
		std::ifstream in(run + name, std::ios::binary);
		const std::string file(
			(std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		std::string error;
		Frame frame = decode_png(file, error);
		if (frame.words.empty()) {
			ADD_FAILURE() << run << name << ": " << (file.empty() ? "missing" : error);
			break;
		}
		frames.push_back(std::move(frame));
	}
	return frames;
}


std::string
first_difference(const Frame& a, const Frame& b)
{
	if (a.width != b.width || a.height != b.height) {
		return std::to_string(a.width) + "x" + std::to_string(a.height)
			+ " != " + std::to_string(b.width) + "x" + std::to_string(b.height);
	}
	for (size_t i = 0; i < a.words.size() && i < b.words.size(); i++) {
		if (a.words[i] != b.words[i]) {
			char text[64];
			std::snprintf(text, sizeof(text), "%d,%d: 0x%06x != 0x%06x", int(i % a.width),
				int(i / a.width), unsigned(a.words[i]), unsigned(b.words[i]));
			return text;
		}
	}
	return a.words.size() == b.words.size() ? "" : "the pixels' count";
}

} // namespace test
