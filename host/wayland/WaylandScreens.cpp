#include "host/wayland/WaylandScreens.h"

#include "host/common/FpsMeter.h"
#include "host/common/StatusName.h"

#include <View.h>

#include <ViewPrivate.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>


using BPrivate::ViewPrivate;


namespace host {

namespace {

// One output's surface and the saver that draws on it, made and dropped
// together. Declared in the order of their making, so that they go in the
// reverse one: the image last, after everything whose code lives in it.
struct Screen
{
	explicit Screen(const WaylandDisplay::Output* on) : output(on), meter(Clock::now()) {}

	~Screen()
	{
		if (started)
			saver->StopSaver();
	}

	// Null once the output is gone.
	const WaylandDisplay::Output* output;
	std::unique_ptr<ModuleImage> image;
	std::unique_ptr<WaylandOutput> surface;
	BMessage settings;
	std::unique_ptr<BScreenSaver> saver;
	std::unique_ptr<BView> view;
	FpsMeter meter;
	std::unique_ptr<HostPresenter> presenter;
	std::unique_ptr<FrameTicker> ticker;
	bool started = false;
	int64 drawn = 0;
};


// A screen on `output` with its saver started; the run's status otherwise,
// with one line in `error`.
std::optional<RunStatus>
start_screen(Screen& screen, WaylandDisplay& display, const WaylandPlacement& placement,
	const ModuleImage& image, const RunOptions& options, std::string& error)
{
	screen.surface = WaylandOutput::Open(display, placement, screen.output, error);
	if (screen.surface == nullptr)
		return RunStatus::kError;
	screen.image = image.Copy(error);
	if (screen.image == nullptr)
		return RunStatus::kError;
	screen.saver.reset(screen.image->Factory()(&screen.settings, kModuleImageId));
	if (screen.saver == nullptr) {
		error = "the module " + image.Path() + " made no saver";
		return RunStatus::kError;
	}
	if (!saver_is_set_up(*screen.saver, error))
		return RunStatus::kInitFailed;
	if (options.delay)
		screen.saver->SetTickSize(*options.delay);
	const WaylandOutput& surface = *screen.surface;
	screen.view = std::make_unique<BView>(
		BRect(0, 0, float(surface.Width() - 1), float(surface.Height() - 1)), "zidozizivaz",
		B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	FpsMeter* meter = options.fps ? &screen.meter : nullptr;
	screen.presenter = std::make_unique<HostPresenter>(*screen.surface, meter);
	ViewPrivate::SetPresenter(*screen.view, screen.presenter.get());
	if (const status_t status = screen.saver->StartSaver(screen.view.get(), false);
		status != B_OK) {
		error = "the saver declined to run (StartSaver returned " + status_name(status) + ")";
		return RunStatus::kStartFailed;
	}
	screen.started = true;
	screen.ticker = std::make_unique<FrameTicker>(*screen.saver, *screen.view, Clock::now(), meter);
	return std::nullopt;
}


bool
is_named(const WaylandDisplay::Output& output, const std::vector<std::string>& names)
{
	return names.empty() || std::find(names.begin(), names.end(), output.name) != names.end();
}

} // namespace


RunStatus
run_layer_savers(WaylandDisplay& display, const WaylandPlacement& placement,
	const ModuleImage& image, const BMessage& settings, const RunOptions& options,
	std::string& error)
{
	std::vector<const WaylandDisplay::Output*> waiting;
	if (!chosen_outputs(display, placement.outputNames, waiting, error))
		return RunStatus::kError;
	std::vector<std::unique_ptr<Screen>> screens;
	// Surfaces are made and dropped between dispatches, never inside one.
	WaylandDisplay::OutputListener listener;
	listener.changed = [&](WaylandDisplay::Output& output) {
		const auto shown = [&output](const auto& screen) { return screen->output == &output; };
		if (is_named(output, placement.outputNames)
			&& std::none_of(screens.begin(), screens.end(), shown)
			&& std::find(waiting.begin(), waiting.end(), &output) == waiting.end())
			waiting.push_back(&output);
	};
	listener.removed = [&](WaylandDisplay::Output& output) {
		std::erase(waiting, &output);
		for (const std::unique_ptr<Screen>& screen : screens) {
			if (screen->output == &output)
				screen->output = nullptr;
		}
	};
	display.AddListener(&listener);
	struct Unlisten
	{
		WaylandDisplay& display;
		const WaylandDisplay::OutputListener* listener;
		~Unlisten() { display.RemoveListener(listener); }
	} unlisten{display, &listener};

	for (;;) {
		while (!waiting.empty()) {
			auto screen = std::make_unique<Screen>(waiting.front());
			waiting.erase(waiting.begin());
			screen->settings = settings;
			if (const auto failed
				= start_screen(*screen, display, placement, image, options, error))
				return *failed;
			screens.push_back(std::move(screen));
		}
		std::erase_if(screens, [](const auto& screen) {
			return screen->output == nullptr || screen->surface->Closed();
		});

		bool finished = !screens.empty();
		for (const std::unique_ptr<Screen>& screen : screens) {
			WaylandOutput& surface = *screen->surface;
			if (!surface.Failure().empty()) {
				error = surface.Failure();
				return RunStatus::kError;
			}
			if (options.frames && screen->drawn >= *options.frames)
				continue;
			finished = false;
			if (!surface.Due(screen->ticker->Deadline()))
				continue;
			if (surface.Resized()) {
				surface.ResizeSeen();
				screen->view->ResizeTo(float(surface.Width() - 1), float(surface.Height() - 1));
			}
			if (screen->ticker->Tick()) {
				screen->drawn++;
				if (!screen->presenter->Failure().empty()) {
					error = screen->presenter->Failure();
					return RunStatus::kError;
				}
			}
			surface.Commit();
		}
		if (finished) {
			for (const std::unique_ptr<Screen>& screen : screens) {
				if (!screen->surface->FinishRun(error))
					return RunStatus::kError;
			}
			return RunStatus::kFinished;
		}
		if (display.InputEnded())
			return RunStatus::kQuit;

		Clock::time_point wake = Clock::time_point::max();
		for (const std::unique_ptr<Screen>& screen : screens) {
			if (!options.frames || screen->drawn < *options.frames)
				wake = std::min(wake, screen->surface->WakeAt(screen->ticker->Deadline()));
		}
		if (!waiting.empty())
			wake = Clock::time_point::min();
		bool stopped;
		if (!display.Dispatch(wake, options.stopFd, stopped)) {
			error = display.LostText();
			return RunStatus::kError;
		}
		if (stopped)
			return RunStatus::kQuit;
	}
}

} // namespace host
