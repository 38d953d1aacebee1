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


// The colour of a B_RGB32 word, to allocate or store.
XColor
colour_of(uint32 word)
{
	XColor colour = {};
	colour.red = uint16(((word >> 16) & 0xff) * 257);
	colour.green = uint16(((word >> 8) & 0xff) * 257);
	colour.blue = uint16((word & 0xff) * 257);
	colour.flags = DoRed | DoGreen | DoBlue;
	return colour;
}


// The B_RGB32 word of a cell's actual colour, each channel rounded to 8 bits.
uint32
word_of(const XColor& colour)
{
	const auto channel = [](uint16 value) { return (uint32(value) * 255 + 32767) / 65535; };
	return channel(colour.red) << 16 | channel(colour.green) << 8 | channel(colour.blue);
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
X11GreyRamp::Allocate(
	Display* display, Colormap colormap, const Visual* visual, std::span<const uint32> colours)
{
	if (visual->c_class == PseudoColor && !colours.empty()) {
		std::unique_ptr<X11GreyRamp> ramp = _Allocate(display, colormap, visual, colours);
		if (ramp->fGreys.size() >= kMinimumGreys)
			return ramp;
		// The colours took cells that the greys need: this ramp gives all
		// back as it goes, before the greys are asked for alone.
	}
	return _Allocate(display, colormap, visual, {});
}


std::unique_ptr<X11GreyRamp>
X11GreyRamp::_Allocate(
	Display* display, Colormap colormap, const Visual* visual, std::span<const uint32> colours)
{
	std::unique_ptr<X11GreyRamp> ramp(new X11GreyRamp(display, colormap));
	for (const uint32 word : colours) {
		XColor colour = colour_of(word);
		if (XAllocColor(display, colormap, &colour)) {
			ramp->fAllocated.push_back(colour.pixel);
			ramp->fColours.push_back({colour.pixel, word_of(colour)});
		}
	}
	if (visual->c_class == StaticGray) {
		// Nothing to allocate: the map holds its colours for good.
		std::vector<XColor> cells(size_t(std::max(visual->map_entries, 0)));
		for (size_t i = 0; i < cells.size(); i++)
			cells[i].pixel = i;
		XQueryColors(display, colormap, cells.data(), int(cells.size()));
		for (const XColor& cell : cells)
			ramp->_Add(cell);
		return ramp;
	}
	for (const uint32 level : grey_levels()) {
		if (ramp->fGreys.size() >= size_t(std::min(kMaximumGreys, visual->map_entries)))
			break;
		XColor colour = colour_of(level * 0x010101);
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
X11GreyRamp::Store(
	Display* display, Colormap colormap, const Visual* visual, std::span<const uint32> colours)
{
	std::unique_ptr<X11GreyRamp> ramp(new X11GreyRamp(display, colormap));
	// The colours take the last entries where enough of them are left for the greys.
	if (visual->c_class != PseudoColor
		|| visual->map_entries - int(colours.size()) < int(kMinimumGreys))
		colours = {};
	const int count = std::clamp(visual->map_entries - int(colours.size()), 2, kMaximumGreys);
	std::vector<XColor> cells(static_cast<size_t>(count));
	for (int i = 0; i < count; i++) {
		XColor& cell = cells[size_t(i)];
		cell.red = cell.green = cell.blue = uint16(i * 65535 / (count - 1));
		cell.flags = DoRed | DoGreen | DoBlue;
	}
	for (const uint32 word : colours)
		cells.push_back(colour_of(word));
	for (size_t i = 0; i < cells.size(); i++)
		cells[i].pixel = i;
	XStoreColors(display, colormap, cells.data(), int(cells.size()));
	// What the hardware made of them.
	XQueryColors(display, colormap, cells.data(), int(cells.size()));
	for (size_t i = 0; i < cells.size(); i++) {
		if (i < size_t(count))
			ramp->_Add(cells[i]);
		else
			ramp->fColours.push_back({cells[i].pixel, word_of(cells[i])});
	}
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
