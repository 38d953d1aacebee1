#include "host/wayland/WaylandChoice.h"


namespace host {

std::vector<DisplayServer>
display_servers(const Options& options, bool waylandDisplaySet, bool displaySet)
{
	using enum DisplayServer;
	if (options.x11 || options.root || options.windowId)
		return {kX11};
	if (options.wayland || options.LayerMode())
		return {kWayland};
	if (!waylandDisplaySet)
		return {kX11};
	if (displaySet || options.display)
		return {kWayland, kX11};
	return {kWayland};
}

} // namespace host
