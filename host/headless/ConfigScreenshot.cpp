#include "host/headless/ConfigScreenshot.h"

#include "host/common/ConfigPanel.h"
#include "host/headless/PngWriter.h"


namespace host {

bool
write_config_screenshot(BScreenSaver& saver, const std::string& path, std::string& error)
{
	// What a killed run left of its screenshot beside it goes first.
	remove_stale_png_files(path);
	ConfigPanel panel(saver);
	if (panel.PreviewRuns())
		panel.TickPreview();
	const bool written = write_png(path, panel.Bitmap(), error);
	panel.Close();
	return written;
}

} // namespace host
