#include "host/x11/X11VisualChoice.h"

#include "host/common/MessageLine.h"
#include "host/x11/X11PixelFormat.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <tuple>


namespace host {

namespace {

struct InfoFreer
{
	void operator()(XVisualInfo* info) const { XFree(info); }
};


// The bits of colour a visual shows: an alpha channel adds none.
int
colour_bits(const XVisualInfo& info)
{
	if (info.c_class == TrueColor || info.c_class == DirectColor)
		return std::popcount(info.red_mask | info.green_mask | info.blue_mask);
	return info.depth;
}


// How good a visual is for "best", in XScreenSaver's order: the most
// colours; of as many, TrueColor before the other classes (XScreenSaver
// looks at TrueColor first), the default visual, the shallower one (no
// alpha), the lower id.
auto
best_key(const XVisualInfo& info, VisualID defaultId)
{
	const int rank = info.c_class == TrueColor ? 2 : info.c_class == DirectColor ? 1 : 0;
	return std::make_tuple(
		colour_bits(info), rank, info.visualid == defaultId, -info.depth, -long(info.visualid));
}


std::optional<int>
class_of_name(const std::string& name)
{
	for (int visualClass = StaticGray; visualClass <= DirectColor; visualClass++) {
		const std::string className = visual_class_name(visualClass);
		if (className.size() != name.size())
			continue;
		bool same = true;
		for (size_t i = 0; i < name.size() && same; i++)
			same
				= std::tolower((unsigned char)name[i]) == std::tolower((unsigned char)className[i]);
		if (same)
			return visualClass;
	}
	return std::nullopt;
}


std::optional<VisualID>
id_of_name(const std::string& name)
{
	const bool hex = name.size() > 2 && name[0] == '0' && (name[1] == 'x' || name[1] == 'X');
	const size_t start = hex ? 2 : 0;
	if (name.size() <= start || name.size() - start > (hex ? 8 : 10))
		return std::nullopt;
	for (size_t i = start; i < name.size(); i++) {
		if (hex ? !std::isxdigit((unsigned char)name[i]) : !std::isdigit((unsigned char)name[i]))
			return std::nullopt;
	}
	return VisualID(std::strtoul(name.c_str() + start, nullptr, hex ? 16 : 10));
}


// The visual with the most colours of those the host can draw with that
// `accept` takes; null for none.
template <typename Accept>
const XVisualInfo*
best_visual(
	Display* display, std::span<const XVisualInfo> visuals, VisualID defaultId, Accept accept)
{
	const XVisualInfo* best = nullptr;
	for (const XVisualInfo& info : visuals) {
		std::string ignored;
		if (!accept(info) || !x11_visual_usable(display, info.visual, info.depth, ignored))
			continue;
		if (best == nullptr || best_key(info, defaultId) > best_key(*best, defaultId))
			best = &info;
	}
	return best;
}

} // namespace


bool
choose_own_visual(Display* display, int screen, const std::string& wanted, XVisualInfo& chosen,
	std::string& warning, std::string& error)
{
	XVisualInfo pattern = {};
	pattern.screen = screen;
	int count = 0;
	const std::unique_ptr<XVisualInfo, InfoFreer> list(
		XGetVisualInfo(display, VisualScreenMask, &pattern, &count));
	const std::span<const XVisualInfo> visuals(list.get(), list != nullptr ? size_t(count) : 0);
	const VisualID defaultId = XVisualIDFromVisual(DefaultVisual(display, screen));
	const std::string displayName = DisplayString(display);
	const auto any = [](const XVisualInfo&) { return true; };

	const XVisualInfo* found = nullptr;
	std::string problem;
	std::string lower;
	for (const char c : wanted)
		lower += char(std::tolower((unsigned char)c));
	if (lower == "best") {
		found = best_visual(display, visuals, defaultId, any);
		if (found == nullptr)
			problem = "display " + displayName + " has no visual the host can draw with";
	} else if (const std::optional<int> visualClass = class_of_name(wanted)) {
		found = best_visual(display, visuals, defaultId,
			[&](const XVisualInfo& info) { return info.c_class == *visualClass; });
		const bool exists = std::any_of(visuals.begin(), visuals.end(),
			[&](const XVisualInfo& info) { return info.c_class == *visualClass; });
		const std::string className = visual_class_name(*visualClass);
		if (found == nullptr && exists)
			problem = "cannot draw with a " + className + " visual";
		else if (found == nullptr)
			problem = "display " + displayName + " has no " + className + " visual";
	} else if (const std::optional<VisualID> id = id_of_name(wanted)) {
		for (const XVisualInfo& info : visuals) {
			if (info.visualid == *id)
				found = &info;
		}
		if (found == nullptr)
			problem = "display " + displayName + " has no visual " + escape_control_bytes(wanted);
		else if (!x11_visual_usable(display, found->visual, found->depth, problem))
			found = nullptr;
	} else if (!lower.empty() && lower != "default") {
		problem = "not default, best, a visual class or a visual id";
	}
	if (!problem.empty())
		warning = "-visual " + escape_control_bytes(wanted) + ": " + problem
			+ ": using the default visual";

	if (found == nullptr) {
		for (const XVisualInfo& info : visuals) {
			std::string ignored;
			if (info.visualid == defaultId
				&& x11_visual_usable(display, info.visual, info.depth, ignored))
				found = &info;
		}
	}
	if (found == nullptr)
		found = best_visual(display, visuals, defaultId, any);
	if (found == nullptr) {
		error = "display " + displayName + " has no visual the host can draw with";
		return false;
	}
	chosen = *found;
	return true;
}

} // namespace host
