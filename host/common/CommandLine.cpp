#include "host/common/CommandLine.h"

#include "host/common/IntegerText.h"

#include <array>
#include <charconv>
#include <limits>
#include <type_traits>


namespace host {

namespace {

constexpr int kMinDetail = 1;
constexpr int kMaxDetail = 10;
// Longer ticks are not useful and keep the deadline sums far from overflow.
constexpr int64 kMaxDelay = std::numeric_limits<int32>::max();
// Over a year and a half at 20 frames a second, and a range a person reads.
constexpr int64 kMaxFrames = 1000000000;
// X coordinates are 16-bit.
constexpr int64 kMaxOffset = 32767;


// Where the help texts start in --help.
constexpr size_t kHelpColumn = 24;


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


// A value in quotes, for a message.
std::string
quoted(std::string_view value)
{
	std::string text(1, '\'');
	text.append(value);
	text += '\'';
	return text;
}


bool
read_ranged(std::string_view value, int64 low, int64 high, int64& result, std::string& error)
{
	const bool read = parse_integer(value, result);
	if (!read && !is_whole_number(value)) {
		error = quoted(value) + " is not a whole number";
		return false;
	}
	// One too large for any integer is out of the range as well.
	if (!read || result < low || result > high) {
		error = std::string(value) + " is not in " + std::to_string(low) + ".."
			+ std::to_string(high);
		return false;
	}
	return true;
}


// An option's whole number from kLow to kHigh, into its member of Options.
template <int64 kLow, int64 kHigh, auto kMember>
bool
read_ranged_option(Options& options, std::string_view value, std::string& error)
{
	int64 number;
	if (!read_ranged(value, kLow, kHigh, number, error))
		return false;
	auto& member = options.*kMember;
	member = typename std::remove_reference_t<decltype(member)>::value_type(number);
	return true;
}


bool
read_size(std::string_view value, FrameSize& size, std::string& error)
{
	const size_t cross = value.find('x');
	if (cross == std::string_view::npos) {
		error = quoted(value) + " is not WIDTHxHEIGHT";
		return false;
	}
	int64 width;
	int64 height;
	if (!read_ranged(value.substr(0, cross), 1, kMaxFrameSide, width, error)
		|| !read_ranged(value.substr(cross + 1), 1, kMaxFrameSide, height, error)) {
		error = quoted(value) + ": " + error;
		return false;
	}
	size = {int(width), int(height)};
	return true;
}


// A run of digits at the start of `rest`, taken off it; false when there is
// none.
bool
take_digits(std::string_view& rest, std::string_view& digits)
{
	const size_t end = std::min(rest.find_first_not_of("0123456789"), rest.size());
	digits = rest.substr(0, end);
	rest.remove_prefix(end);
	return end > 0;
}


// XParseGeometry's [=][W{xX}H][{+-}X[{+-}Y]], but with both sides of a size
// and nothing but digits after an offset's sign.
bool
read_geometry(std::string_view value, Geometry& geometry, std::string& error)
{
	const std::string bad = quoted(value) + " is not [WxH][{+-}X[{+-}Y]]";
	std::string_view rest = value;
	if (rest.starts_with('='))
		rest.remove_prefix(1);
	Geometry result;
	if (std::string_view width; take_digits(rest, width)) {
		const bool cross = rest.starts_with('x') || rest.starts_with('X');
		if (cross)
			rest.remove_prefix(1);
		std::string_view height;
		if (!cross || !take_digits(rest, height)) {
			error = bad;
			return false;
		}
		int64 w;
		int64 h;
		if (!read_ranged(width, 1, kMaxFrameSide, w, error)
			|| !read_ranged(height, 1, kMaxFrameSide, h, error)) {
			error = quoted(value) + ": " + error;
			return false;
		}
		result.size = FrameSize{int(w), int(h)};
	}
	std::optional<int>* const offsets[] = {&result.x, &result.y};
	bool* const fromEnd[] = {&result.xFromRight, &result.yFromBottom};
	for (int axis = 0; axis < 2 && (rest.starts_with('+') || rest.starts_with('-')); axis++) {
		const bool negative = rest[0] == '-';
		rest.remove_prefix(1);
		std::string_view digits;
		int64 offset;
		if (!take_digits(rest, digits)) {
			error = bad;
			return false;
		}
		if (!read_ranged(digits, 0, kMaxOffset, offset, error)) {
			error = quoted(value) + ": " + error;
			return false;
		}
		*offsets[axis] = int(negative ? -offset : offset);
		*fromEnd[axis] = negative;
	}
	if (!rest.empty() || (!result.size && !result.x)) {
		error = bad;
		return false;
	}
	geometry = result;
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
		[](Options& o) {
			o.root = true;
			o.window = false;
		},
		"draw on the virtual root window (XSCREENSAVER_WINDOW, else the root)"},
	OptionEntry{"window-id", "ID",
		[](Options& o, std::string_view v, std::string& e) {
			uint32 id;
			if (!parse_window_id(v, id)) {
				e = quoted(v) + " is not a window id (0x... or decimal)";
				return false;
			}
			o.windowId = id;
			return true;
		},
		nullptr, "draw into window ID (0x... or decimal); wins over -root and -window"},
	OptionEntry{"window", nullptr, nullptr,
		[](Options& o) {
			o.window = true;
			o.root = false;
		},
		"draw in an own window (default); the later of -root and -window wins"},
	OptionEntry{"fullscreen", nullptr, nullptr,
		[](Options& o) { o.fullscreen = true; }, "draw in a full-screen window of its own"},
	OptionEntry{"background", nullptr, nullptr,
		[](Options& o) { o.background = true; },
		"Wayland: draw as the wallpaper of every output, behind the windows\n"
		"(layer shell)"},
	OptionEntry{"overlay", nullptr, nullptr,
		[](Options& o) { o.overlay = true; },
		"Wayland: draw above everything on every output, until a key, a\n"
		"button or pointer motion (layer shell)"},
	OptionEntry{"wl-output", "NAME",
		[](Options& o, std::string_view v, std::string& e) {
			std::optional<std::string> name;
			if (!read_text(v, name, e))
				return false;
			o.wlOutputs.push_back(*name);
			return true;
		},
		nullptr, "Wayland: an output for --background or --overlay (repeatable;\n"
		"default: every output) or --fullscreen, as wl_output names it"},
	OptionEntry{"pid-file", "FILE",
		[](Options& o, std::string_view v, std::string& e) { return read_text(v, o.pidFile, e); },
		nullptr, "write the process id to FILE while the saver runs"},
	OptionEntry{"wayland", nullptr, nullptr,
		[](Options& o) { o.wayland = true; },
		"draw through Wayland (the default when WAYLAND_DISPLAY is set)"},
	OptionEntry{"x11", nullptr, nullptr,
		[](Options& o) { o.x11 = true; }, "draw through X11 even when WAYLAND_DISPLAY is set"},
	OptionEntry{"display", "DPY",
		[](Options& o, std::string_view v, std::string& e) { return read_text(v, o.display, e); },
		nullptr, "the X display (default: $DISPLAY)"},
	OptionEntry{"geometry", "WxH+X+Y",
		[](Options& o, std::string_view v, std::string& e) {
			Geometry geometry;
			if (!read_geometry(v, geometry, e))
				return false;
			o.geometry = geometry;
			return true;
		},
		nullptr,
		"the own window's size (over --size) and place, each optional;\n"
		"a negative X or Y counts from the right or bottom edge"},
	OptionEntry{"mono", nullptr, nullptr,
		[](Options& o) { o.mono = true; }, "accepted; the face is drawn in greys anyway"},
	OptionEntry{"install", nullptr, nullptr,
		[](Options& o) { o.install = true; },
		"a private colormap for the own window where its visual needs one"},
	OptionEntry{"noinstall", nullptr, nullptr,
		[](Options& o) { o.install = false; }, "the shared colormap (the default; clears -install)"},
	OptionEntry{"visual", "V",
		[](Options& o, std::string_view v, std::string& e) { return read_text(v, o.visual, e); },
		nullptr, "the own window's visual: default, best, a class name or an id"},
	OptionEntry{"pair", nullptr, nullptr,
		[](Options& o) { o.pair = true; },
		"accepted; one window is shown, not two (a note says so)"},
	OptionEntry{"xrm", "RESOURCE",
		[](Options& o, std::string_view v, std::string& e) {
			std::optional<std::string> resource;
			if (!read_text(v, resource, e))
				return false;
			o.xrm.push_back(*resource);
			return true;
		},
		nullptr, "an X resource line, repeatable; the one read is Xft.dpi"},
	OptionEntry{"delay", "USEC",
		read_ranged_option<0, kMaxDelay, &Options::delay>,
		nullptr, "microseconds between frames (default: the saver's, 50000)"},
	OptionEntry{"fps", nullptr, nullptr,
		[](Options& o) { o.fps = true; }, "show the frame rate and the load"},
	OptionEntry{"no-fps", nullptr, nullptr,
		[](Options& o) { o.fps = false; },
		"do not show them (the default); the later of it and -fps wins"},
	OptionEntry{"frames", "N",
		read_ranged_option<0, kMaxFrames, &Options::frames>,
		nullptr, "stop after N frames, 0 to 1000000000\n(default: never; 40 with --output)"},
	OptionEntry{"detail", "N",
		read_ranged_option<kMinDetail, kMaxDetail, &Options::detail>,
		nullptr, "mesh detail for this run, 1 to 10, not saved\n(default: the saved one; "
		"5 under XScreenSaver)"},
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
	OptionEntry{"user-settings", nullptr, nullptr,
		[](Options& o) { o.userSettings = true; },
		"read the settings file under XScreenSaver too, for daemons\n"
		"without a settings dialog of their own (MATE's)"},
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
	const bool window = options.root || options.windowId || options.fullscreen || options.window;
	if (options.outputDir && options.headless)
		error = "--output and --headless cannot be combined";
	else if (options.Headless() && window)
		error = std::string(options.outputDir ? "--output" : "--headless")
			+ " cannot be combined with -root, -window-id, -window or --fullscreen";
	else if (options.config && (options.Headless() || window))
		error = "--config cannot be combined with another place to draw";
	else if (options.config && options.detail)
		error = "--config cannot be combined with -detail: the panel shows and saves the stored "
				"detail";
	else if (options.screenshot && !options.config)
		error = "--screenshot needs --config";
	else if (options.wayland && options.x11)
		error = "--wayland and --x11 cannot be combined";
	else if (options.background && options.overlay)
		error = "--background and --overlay cannot be combined";
	else if (options.LayerMode() && (options.Headless() || window || options.config))
		error = std::string(options.background ? "--background" : "--overlay")
			+ " cannot be combined with another place to draw";
	else if (options.LayerMode() && options.x11)
		error = std::string(options.background ? "--background" : "--overlay")
			+ " needs Wayland and cannot be combined with --x11";
	else if (!options.wlOutputs.empty() && options.x11)
		error = "--wl-output needs Wayland and cannot be combined with --x11";
	else if (!options.wlOutputs.empty() && !options.LayerMode() && !options.fullscreen)
		error = "--wl-output needs --background, --overlay or --fullscreen";
	else if (options.wlOutputs.size() > 1 && options.fullscreen)
		error = "--fullscreen takes one --wl-output";
	else if ((options.root || options.windowId) && options.wayland)
		error = std::string(options.windowId ? "-window-id" : "-root")
			+ " is X11's and cannot be combined with --wayland";
	else if (options.config && options.wayland)
		error = "--config cannot be combined with --wayland: the settings window needs X11";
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


bool
reads_settings_file(const Options& options, bool xscreensaverWindowSet)
{
	if (options.settings || options.userSettings || options.config)
		return true;
	if (options.root || options.windowId)
		return false;
	return options.fullscreen || options.Headless() || !xscreensaverWindowSet;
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
		left.resize(std::max<size_t>(left.size() + 1, kHelpColumn), ' ');
		text += left;
		// A help of two lines goes on under its first.
		for (const char* help = entry.help; *help != '\0'; help++) {
			text += *help;
			if (*help == '\n')
				text += std::string(kHelpColumn, ' ');
		}
		text += "\n";
	}
	text
		+= "\nUnder XScreenSaver (-root, -window-id, or XSCREENSAVER_WINDOW set) its own settings\n"
		   "are the only ones: the settings file is read only when --settings names it\n"
		   "or --user-settings asks for it.\n"
		   "A window the program did not create ignores -geometry, -visual and -install.\n"
		   "\nExit status: 0 when the run ends as asked, 1 for a failure at run time,\n"
		   "2 for a bad option or value; SIGTERM, SIGINT or SIGHUP stop the saver and then\n"
		   "end the program by that signal.\n";
	return text;
}


std::string
version_text()
{
	return "zidozizivaz " ZZ_HOST_VERSION "\n";
}

} // namespace host
