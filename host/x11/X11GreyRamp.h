// The greys that the face is shown in on a visual of colormap entries
// (PseudoColor, GrayScale, StaticGray): read-only cells shared with other
// clients, the entries of a private colormap, or the colours of a static
// one; and on PseudoColor the few other colours that a window asks for.
#ifndef HOST_X11_X11_GREY_RAMP_H
#define HOST_X11_X11_GREY_RAMP_H

#include "host/x11/X11PixelFormat.h"

#include <SupportDefs.h>

#include <memory>
#include <span>
#include <vector>

#include <X11/Xlib.h>


namespace host {

// Fewer greys than these would show the face as blotches.
inline constexpr size_t kMinimumGreys = 16;


class X11GreyRamp
{
public:
	// As many read-only greys as `colormap` gives, up to 256; for a static
	// visual, the colours the map has. On PseudoColor the `colours` (B_RGB32
	// words) first, where the map has cells for them and for kMinimumGreys
	// greys besides; else greys only.
	static std::unique_ptr<X11GreyRamp> Allocate(Display* display, Colormap colormap,
		const Visual* visual, std::span<const uint32> colours = {});
	// Fills a colormap created with AllocAll with a ramp of as many greys as
	// it has entries, up to 256; on PseudoColor the `colours` take its last
	// entries.
	static std::unique_ptr<X11GreyRamp> Store(Display* display, Colormap colormap,
		const Visual* visual, std::span<const uint32> colours = {});
	// Frees the cells it allocated.
	~X11GreyRamp();

	X11GreyRamp(const X11GreyRamp&) = delete;
	X11GreyRamp& operator=(const X11GreyRamp&) = delete;

	// One pixel of each distinct intensity, by the colormap's actual values.
	const std::vector<X11Grey>& Greys() const { return fGreys; }
	// The colours it has cells for, as they came out.
	const std::vector<X11Colour>& Colours() const { return fColours; }

private:
	X11GreyRamp(Display* display, Colormap colormap);

	static std::unique_ptr<X11GreyRamp> _Allocate(
		Display* display, Colormap colormap, const Visual* visual, std::span<const uint32> colours);
	// Takes the actual colours of cells; one per intensity.
	void _Add(const XColor& colour);

	Display* fDisplay;
	Colormap fColormap;
	std::vector<unsigned long> fAllocated;
	std::vector<X11Grey> fGreys;
	std::vector<X11Colour> fColours;
};

} // namespace host


#endif
