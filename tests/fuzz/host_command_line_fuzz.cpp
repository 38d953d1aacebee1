// The host's command line on arbitrary argument vectors (the input split at
// its NUL bytes): it either fails with one line, which holds no control byte
// that its arguments did not bring and none once it is escaped as the host
// prints it, or reads options that keep the ranges and rules of
// CommandLine.h.
#include "host/common/CommandLine.h"
#include "host/common/MessageLine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>


namespace {

bool
is_control(char c)
{
	const auto byte = static_cast<unsigned char>(c);
	return byte < 0x20 || byte == 0x7f;
}


bool
side_in_range(int side)
{
	return side >= 1 && side <= host::kMaxFrameSide;
}


// What a successful parse promises.
bool
options_hold(const host::Options& options)
{
	if (options.size
		&& !(side_in_range(options.size->width) && side_in_range(options.size->height)))
		return false;
	if (options.geometry && options.geometry->size
		&& !(options.geometry->size->width >= 1 && options.geometry->size->height >= 1))
		return false;
	if (options.detail && (*options.detail < 1 || *options.detail > 10))
		return false;
	if (options.windowId && *options.windowId == 0)
		return false;
	if (options.delay && *options.delay < 0)
		return false;
	if (options.frames && *options.frames < 0)
		return false;
	// With --help or --version nothing runs, and combinations are not
	// looked at.
	if (options.help || options.version)
		return true;
	if (options.outputDir && options.headless)
		return false;
	if (options.Headless()
		&& (options.root || options.windowId || options.fullscreen || options.window))
		return false;
	if (options.config && (options.Headless() || options.detail))
		return false;
	if (options.screenshot && !options.config)
		return false;
	return true;
}

} // namespace


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	// At most 64 arguments: longer command lines add nothing new.
	std::vector<std::string> words;
	const std::string_view input(reinterpret_cast<const char*>(data), size);
	for (size_t start = 0; start <= input.size() && words.size() < 64;) {
		const size_t end = std::min(input.find('\0', start), input.size());
		words.emplace_back(input.substr(start, end - start));
		start = end + 1;
	}
	std::vector<const char*> arguments;
	for (const std::string& word : words)
		arguments.push_back(word.c_str());

	host::Options options;
	std::string error;
	if (host::parse_command_line(std::span<const char* const>(arguments), options, error)) {
		if (!error.empty() || !options_hold(options))
			std::abort();
		return 0;
	}
	if (error.empty())
		std::abort();
	// A control byte in the line came from an argument, never from the
	// parser's own text; as printed, the line has none.
	for (const char c : error) {
		if (is_control(c) && std::none_of(words.begin(), words.end(), [c](const std::string& w) {
				return w.find(c) != std::string::npos;
			}))
			std::abort();
	}
	const std::string shown = host::escape_control_bytes(error);
	if (std::any_of(shown.begin(), shown.end(), is_control))
		std::abort();
	return 0;
}
