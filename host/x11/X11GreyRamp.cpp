#include "host/x11/X11GreyRamp.h"

#include <algorithm>


namespace host {

namespace {

constexpr int kMaximumGreys = 256;


// The 8-bit grey levels in the order they are asked for: black and white,
// then each level halfway between two asked before (bit-reversed order), so
// that a colormap that runs full still gives a ramp spread over the range.
std::vector<uint32>
grey_levels()
{
	std::vector<uint32> levels = {0, 255};
	for (uint32 i = 1; i < 255; i++) {
		uint32 reversed = 0;
		for (int bit = 0; bit < 8; bit++)
			reversed |= ((i >> bit) & 1) << (7 - bit);
		if (reversed != 0 && reversed != 255)
			levels.push_back(reversed);
	}
	return levels;
}

} // namespace


X11GreyRamp::X11GreyRamp(Display* display, Colormap colormap) :
	fDisplay(display),
	fColormap(colormap)
{
}


X11GreyRamp::~X11GreyRamp()
{
	if (!fAllocated.empty())
		XFreeColors(fDisplay, fColormap, fAllocated.data(), int(fAllocated.size()), 0);
}


std::unique_ptr<X11GreyRamp>
X11GreyRamp::Allocate(Display* display, Colormap colormap, const Visual* visual)
{
	std::unique_ptr<X11GreyRamp> ramp(new X11GreyRamp(display, colormap));
	if (visual->c_class == StaticGray) {
		// Nothing to allocate: the map holds its colours for good.
		std::vector<XColor> colours(size_t(std::max(visual->map_entries, 0)));
		for (size_t i = 0; i < colours.size(); i++)
			colours[i].pixel = i;
		XQueryColors(display, colormap, colours.data(), int(colours.size()));
		for (const XColor& colour : colours)
			ramp->_Add(colour);
		return ramp;
	}
	for (const uint32 level : grey_levels()) {
		if (ramp->fGreys.size() >= size_t(std::min(kMaximumGreys, visual->map_entries)))
			break;
		XColor colour = {};
		colour.red = colour.green = colour.blue = uint16(level * 257);
		colour.flags = DoRed | DoGreen | DoBlue;
		// A full map refuses a colour it does not have; another may still
		// be there to share.
		if (!XAllocColor(display, colormap, &colour))
			continue;
		ramp->fAllocated.push_back(colour.pixel);
		ramp->_Add(colour);
	}
	return ramp;
}


std::unique_ptr<X11GreyRamp>
X11GreyRamp::Store(Display* display, Colormap colormap, const Visual* visual)
{
	std::unique_ptr<X11GreyRamp> ramp(new X11GreyRamp(display, colormap));
	const int count = std::clamp(visual->map_entries, 2, kMaximumGreys);
	std::vector<XColor> colours(static_cast<size_t>(count));
	for (int i = 0; i < count; i++) {
		XColor& colour = colours[size_t(i)];
		colour.pixel = static_cast<unsigned long>(i);
		colour.red = colour.green = colour.blue = uint16(i * 65535 / (count - 1));
		colour.flags = DoRed | DoGreen | DoBlue;
	}
	XStoreColors(display, colormap, colours.data(), count);
	// What the hardware made of them.
	XQueryColors(display, colormap, colours.data(), count);
	for (const XColor& colour : colours)
		ramp->_Add(colour);
	return ramp;
}


void
X11GreyRamp::_Add(const XColor& colour)
{
	// The intensity as the mean of the channels, rounded to the nearest.
	const uint32 value = (uint32(colour.red) + colour.green + colour.blue + 1) / 3;
	const bool known = std::any_of(
		fGreys.begin(), fGreys.end(), [&](const X11Grey& grey) { return grey.value == value; });
	if (!known)
		fGreys.push_back({colour.pixel, value});
}

} // namespace host
