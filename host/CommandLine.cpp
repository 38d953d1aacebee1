#include "host/CommandLine.h"

#include "host/IntegerText.h"

#include <array>
#include <charconv>
#include <limits>


namespace host {

namespace {

constexpr int kMinDetail = 1;
constexpr int kMaxDetail = 10;
// Longer ticks are not useful and keep the deadline sums far from overflow.
constexpr int64 kMaxDelay = std::numeric_limits<int32>::max();
constexpr int64 kMaxFrames = std::numeric_limits<int64>::max() / 2;


// Parses an option's value into the options, or says in `error` what is
// wrong with it (the caller puts the option's name in front).
typedef bool (*ValueReader)(Options& options, std::string_view value, std::string& error);
// Sets a flag option.
typedef void (*FlagSetter)(Options& options);


struct OptionEntry
{
	const char* name; // without dashes
	const char* valueName; // null for a flag
	ValueReader readValue;
	FlagSetter setFlag;
	const char* help; // the default is named at the end
};


bool
read_ranged(std::string_view value, int64 low, int64 high, int64& result, std::string& error)
{
	if (!parse_integer(value, result)) {
		error = "'" + std::string(value) + "' is not a whole number";
		return false;
	}
	if (result < low || result > high) {
		error = std::string(value) + " is not in " + std::to_string(low) + ".."
			+ std::to_string(high);
		return false;
	}
	return true;
}


bool
read_size(std::string_view value, FrameSize& size, std::string& error)
{
	const size_t cross = value.find('x');
	if (cross == std::string_view::npos) {
		error = "'" + std::string(value) + "' is not WIDTHxHEIGHT";
		return false;
	}
	int64 width;
	int64 height;
	if (!read_ranged(value.substr(0, cross), 1, kMaxFrameSide, width, error)
		|| !read_ranged(value.substr(cross + 1), 1, kMaxFrameSide, height, error)) {
		error = "'" + std::string(value) + "': " + error;
		return false;
	}
	size = {int(width), int(height)};
	return true;
}


bool
read_text(std::string_view value, std::optional<std::string>& into, std::string& error)
{
	if (value.empty()) {
		error = "the value is empty";
		return false;
	}
	into = std::string(value);
	return true;
}


// clang-format off
const std::array kOptions = {
	OptionEntry{"root", nullptr, nullptr,
		[](Options& o) { o.root = true; },
		"draw on the virtual root window (XSCREENSAVER_WINDOW, else the root)"},
	OptionEntry{"window-id", "ID",
		[](Options& o, std::string_view v, std::string& e) {
			uint32 id;
			if (!parse_window_id(v, id)) {
				e = "'" + std::string(v) + "' is not a window id (0x... or decimal)";
				return false;
			}
			o.windowId = id;
			return true;
		},
		nullptr, "draw into the window ID (hex 0x... or decimal); wins over -root"},
	OptionEntry{"fullscreen", nullptr, nullptr,
		[](Options& o) { o.fullscreen = true; }, "draw in a full-screen window of its own"},
	OptionEntry{"mono", nullptr, nullptr,
		[](Options& o) { o.mono = true; }, "accepted and ignored"},
	OptionEntry{"install", nullptr, nullptr,
		[](Options& o) { o.install = true; }, "accepted and ignored"},
	OptionEntry{"visual", "V",
		[](Options& o, std::string_view v, std::string& e) { return read_text(v, o.visual, e); },
		nullptr, "accepted and ignored"},
	OptionEntry{"delay", "USEC",
		[](Options& o, std::string_view v, std::string& e) {
			int64 delay;
			if (!read_ranged(v, 0, kMaxDelay, delay, e))
				return false;
			o.delay = delay;
			return true;
		},
		nullptr, "microseconds between frames (default: the saver's, 50000)"},
	OptionEntry{"fps", nullptr, nullptr,
		[](Options& o) { o.fps = true; }, "show the frame rate and the load"},
	OptionEntry{"frames", "N",
		[](Options& o, std::string_view v, std::string& e) {
			int64 frames;
			if (!read_ranged(v, 0, kMaxFrames, frames, e))
				return false;
			o.frames = frames;
			return true;
		},
		nullptr, "stop after N frames (default: never; 40 with --output)"},
	OptionEntry{"detail", "N",
		[](Options& o, std::string_view v, std::string& e) {
			int64 detail;
			if (!read_ranged(v, kMinDetail, kMaxDetail, detail, e))
				return false;
			o.detail = int(detail);
			return true;
		},
		nullptr, "mesh detail for this run, 1 to 10, not saved (default: the saved one)"},
	OptionEntry{"output", "DIR",
		[](Options& o, std::string_view v, std::string& e) {
			return read_text(v, o.outputDir, e);
		},
		nullptr, "no display: write every frame as DIR/frame-NNNN.png"},
	OptionEntry{"size", "WxH",
		[](Options& o, std::string_view v, std::string& e) {
			FrameSize size;
			if (!read_size(v, size, e))
				return false;
			o.size = size;
			return true;
		},
		nullptr, "frame size, each 1 to 16384 (default 1024x768)"},
	OptionEntry{"headless", nullptr, nullptr,
		[](Options& o) { o.headless = true; }, "no display: draw the frames and discard them"},
	OptionEntry{"module", "PATH",
		[](Options& o, std::string_view v, std::string& e) { return read_text(v, o.module, e); },
		nullptr, "the saver module (default: the one installed beside the program)"},
	OptionEntry{"settings", "FILE",
		[](Options& o, std::string_view v, std::string& e) {
			return read_text(v, o.settings, e);
		},
		nullptr, "the settings file (default: $XDG_CONFIG_HOME/zidozizivaz/settings)"},
	OptionEntry{"config", nullptr, nullptr,
		[](Options& o) { o.config = true; }, "show the saver's settings panel"},
	OptionEntry{"screenshot", "FILE.png",
		[](Options& o, std::string_view v, std::string& e) {
			return read_text(v, o.screenshot, e);
		},
		nullptr, "with --config: draw the panel once into FILE.png, no window"},
	OptionEntry{"h", nullptr, nullptr,
		[](Options& o) { o.help = true; }, nullptr},
	OptionEntry{"help", nullptr, nullptr,
		[](Options& o) { o.help = true; }, "show this text"},
	OptionEntry{"version", nullptr, nullptr,
		[](Options& o) { o.version = true; }, "show the version"},
};
// clang-format on


const OptionEntry*
find_option(std::string_view name)
{
	for (const OptionEntry& entry : kOptions) {
		if (name == entry.name)
			return &entry;
	}
	return nullptr;
}


// Combinations that name two different places to draw.
bool
check_combination(const Options& options, std::string& error)
{
	const bool window = options.root || options.windowId || options.fullscreen;
	if (options.outputDir && options.headless)
		error = "--output and --headless cannot be combined";
	else if (options.Headless() && window)
		error = std::string(options.outputDir ? "--output" : "--headless")
			+ " cannot be combined with -root, -window-id or --fullscreen";
	else if (options.config && (options.Headless() || window))
		error = "--config cannot be combined with another place to draw";
	else if (options.config && options.detail)
		error = "--config cannot be combined with -detail: the panel shows and saves the stored "
				"detail";
	else if (options.screenshot && !options.config)
		error = "--screenshot needs --config";
	else
		return true;
	return false;
}

} // namespace


bool
parse_window_id(std::string_view text, uint32& id)
{
	int base = 10;
	if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
		text.remove_prefix(2);
		base = 16;
	}
	const char first = text.empty() ? '\0' : text[0];
	const bool digit = (first >= '0' && first <= '9')
		|| (base == 16 && ((first >= 'a' && first <= 'f') || (first >= 'A' && first <= 'F')));
	if (!digit)
		return false;
	uint32 value;
	const auto [end, result] = std::from_chars(text.data(), text.data() + text.size(), value, base);
	if (result != std::errc() || end != text.data() + text.size() || value == 0)
		return false;
	id = value;
	return true;
}


bool
parse_command_line(std::span<const char* const> arguments, Options& options, std::string& error)
{
	for (size_t index = 0; index < arguments.size(); index++) {
		const std::string_view argument = arguments[index];
		std::string_view name = argument;
		if (name.size() < 2 || name[0] != '-') {
			error = "unexpected argument '" + std::string(argument) + "' (see --help)";
			return false;
		}
		name.remove_prefix(name[1] == '-' ? 2 : 1);

		// --name=value is read like --name value.
		std::optional<std::string_view> inlineValue;
		if (const size_t equals = name.find('='); equals != std::string_view::npos) {
			inlineValue = name.substr(equals + 1);
			name = name.substr(0, equals);
		}
		const OptionEntry* entry = find_option(name);
		const std::string shown(
			argument.substr(0, argument.size() - (inlineValue ? inlineValue->size() + 1 : 0)));
		if (entry == nullptr) {
			error = "unknown option " + shown + " (see --help)";
			return false;
		}

		if (entry->valueName == nullptr) {
			if (inlineValue) {
				error = shown + " takes no value";
				return false;
			}
			entry->setFlag(options);
			continue;
		}
		std::string_view value;
		if (inlineValue)
			value = *inlineValue;
		else if (index + 1 < arguments.size())
			value = arguments[++index];
		else {
			error = shown + " needs a value " + entry->valueName;
			return false;
		}
		std::string problem;
		if (!entry->readValue(options, value, problem)) {
			error = shown + ": " + problem;
			return false;
		}
	}
	return options.help || options.version || check_combination(options, error);
}


std::string
usage_text()
{
	std::string text
		= "Usage: zidozizivaz [OPTION]...\n"
		  "Shows the ZIDoziziZivaz screen saver: in a window of its own, full screen, on the\n"
		  "root window, in a window given by XScreenSaver, or headless.\n"
		  "Every option may be written with one dash or two.\n\n";
	for (const OptionEntry& entry : kOptions) {
		if (entry.help == nullptr)
			continue;
		std::string left = std::string("  --") + entry.name;
		if (entry.valueName != nullptr)
			left += std::string(" ") + entry.valueName;
		if (std::string_view(entry.name) == "help")
			left = "  -h, --help";
		left.resize(std::max<size_t>(left.size() + 1, 24), ' ');
		text += left + entry.help + "\n";
	}
	text += "\nExit status: 0 when the run ends as asked, 1 for a failure at run time,\n"
			"2 for a bad option or value.\n";
	return text;
}


std::string
version_text()
{
	return "zidozizivaz " ZZ_HOST_VERSION "\n";
}

} // namespace host
