#include "host/x11/X11Dpi.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <X11/Xresource.h>


namespace host {

namespace {

constexpr double kMillimetresPerInch = 25.4;


// A database that frees itself.
class ResourceDatabase
{
public:
	explicit ResourceDatabase(XrmDatabase database) : fDatabase(database) {}
	~ResourceDatabase()
	{
		if (fDatabase != nullptr)
			XrmDestroyDatabase(fDatabase);
	}

	ResourceDatabase(const ResourceDatabase&) = delete;
	ResourceDatabase& operator=(const ResourceDatabase&) = delete;

	XrmDatabase& Get() { return fDatabase; }

private:
	XrmDatabase fDatabase;
};


std::optional<double>
positive_number(const char* text, size_t length)
{
	const std::string copy(text, strnlen(text, length));
	char* end = nullptr;
	const double value = std::strtod(copy.c_str(), &end);
	if (end == copy.c_str())
		return std::nullopt;
	// Xrm keeps the blanks that end a line's value.
	while (*end == ' ' || *end == '\t')
		end++;
	if (*end != '\0' || !std::isfinite(value) || !(value > 0))
		return std::nullopt;
	return value;
}


std::optional<double>
pixels_per_inch(int pixels, int millimetres)
{
	if (pixels <= 0 || millimetres <= 0)
		return std::nullopt;
	return pixels / double(millimetres) * kMillimetresPerInch;
}

} // namespace


std::optional<double>
xft_dpi(const char* serverResources, const std::vector<std::string>& lines)
{
	XrmInitialize();
	ResourceDatabase database(
		XrmGetStringDatabase(serverResources != nullptr ? serverResources : ""));
	for (const std::string& line : lines)
		XrmPutLineResource(&database.Get(), line.c_str());
	char* type = nullptr;
	XrmValue value = {};
	if (database.Get() == nullptr
		|| !XrmGetResource(database.Get(), "Xft.dpi", "Xft.Dpi", &type, &value)
		|| value.addr == nullptr)
		return std::nullopt;
	return positive_number(value.addr, value.size);
}


double
display_dpi(Display* display, const std::vector<std::string>& lines)
{
	if (const auto dpi = xft_dpi(XResourceManagerString(display), lines))
		return *dpi;
	const int screen = DefaultScreen(display);
	const auto across
		= pixels_per_inch(DisplayWidth(display, screen), DisplayWidthMM(display, screen));
	const auto down
		= pixels_per_inch(DisplayHeight(display, screen), DisplayHeightMM(display, screen));
	if (!across && !down)
		return kDefaultDpi;
	// Whole millimetres give the DPI to about a percent: whole dots per inch,
	// so that a screen set up for 192 is taken at 192.
	return std::round(across && down ? (*across + *down) / 2 : across.value_or(*down));
}


} // namespace host
