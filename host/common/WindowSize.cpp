#include "host/common/WindowSize.h"

#include "host/common/FrameTarget.h"

#include <algorithm>
#include <cmath>


namespace host {

namespace {

// The share of the screen that a window may take at most.
constexpr double kScreenShare = 0.9;

} // namespace


FrameSize
default_window_size(double dpi, int screenWidth, int screenHeight)
{
	const FrameSize base = kDefaultFrameSize;
	// One factor for both sides keeps the 4:3 of the default.
	const double factor = std::min({dpi / kDefaultDpi, kScreenShare * screenWidth / base.width,
		kScreenShare * screenHeight / base.height});
	const auto side = [factor](int length, int screenLength) {
		const double scaled
			= std::min(std::round(length * factor), std::floor(kScreenShare * screenLength));
		return scaled >= 1 ? int(scaled) : 1;
	};
	return {side(base.width, screenWidth), side(base.height, screenHeight)};
}

} // namespace host
