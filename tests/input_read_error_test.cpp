// Number files that open but cannot be read: a directory, and a file whose
// reads start to fail part way, as on a failing disk. The failing reads come
// from this program's own read(), which the C++ library's file buffer calls in
// place of the C library's.
#include <gtest/gtest.h>

#include "input/RVFile.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>


namespace {

// The file whose reads fail once this many of its bytes have been read.
ino_t gFailingFile = 0;
size_t gReadable = 0;
size_t gRead = 0;

} // namespace


extern "C" ssize_t
read(int fd, void* data, size_t size)
{
	using Read = ssize_t (*)(int, void*, size_t);
	static const Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
	struct stat status;
	if (gFailingFile == 0 || fstat(fd, &status) != 0 || status.st_ino != gFailingFile)
		return real(fd, data, size);
	if (gRead >= gReadable) {
		errno = EIO;
		return -1;
	}
	const ssize_t got = real(fd, data, std::min(size, gReadable - gRead));
	if (got > 0)
		gRead += size_t(got);
	return got;
}


namespace {

class InputReadError : public testing::Test
{
protected:
	void SetUp() override { ASSERT_FALSE(fFolder.Path().empty()); }
	void TearDown() override { gFailingFile = 0; }

	// A file of `content` whose reads fail after its first `readable` bytes.
	std::string Failing(const std::string& content, size_t readable)
	{
		const std::string path = (fFolder.Path() / "numbers").string();
		test::write_file(path, content);
		struct stat status;
		EXPECT_EQ(stat(path.c_str(), &status), 0);
		gFailingFile = status.st_ino;
		gReadable = readable;
		gRead = 0;
		return path;
	}

	test::ScratchFolder fFolder{"zidozizivaz-input"};
};


std::string
printed_by(const std::string& path)
{
	std::stringstream printed;
	std::streambuf* old = std::cout.rdbuf(printed.rdbuf());
	PrintFile(path.c_str());
	std::cout.rdbuf(old);
	return printed.str();
}


TEST_F(InputReadError, ADirectoryPrintsNothingAndReadsAsZeros)
{
	EXPECT_EQ(printed_by(fFolder.Path().string()), "");

	RVFile reader(fFolder.Path().string().c_str());
	EXPECT_TRUE(reader.valid);
	EXPECT_EQ(reader.ReadInt(), 0);
	EXPECT_EQ(reader.ReadFloat(), 0.0f);
	EXPECT_TRUE(reader.stream->bad());
}


TEST_F(InputReadError, AReadErrorEndsTheFileAndLosesTheTokenItCut)
{
	// "12 34 " and then a long token that the failing read cuts: the
	// numbers before it come through, then nothing but zeros.
	const std::string content = "12 34 " + std::string(100, '5') + " 6\n";
	{
		RVFile reader(Failing(content, 50).c_str());
		EXPECT_EQ(reader.ReadInt(), 12);
		EXPECT_EQ(reader.ReadFloat(), 34.0f);
		EXPECT_EQ(reader.ReadInt(), 0);
		EXPECT_STREQ(reader.token, "");
		EXPECT_EQ(reader.ReadInt(), 0);
		EXPECT_TRUE(reader.stream->bad());
	}
	EXPECT_EQ(printed_by(Failing(content, 50)), "12\n34\n");

	// A read that fails at once.
	EXPECT_EQ(printed_by(Failing(content, 0)), "");
}

} // namespace
