// zidozizivaz: runs the ZIDoziziZivaz screen-saver module on Linux.
#include "host/OutputChoice.h"
#include "host/common/CommandLine.h"
#include "host/common/FrameRunner.h"
#include "host/common/MessageLine.h"
#include "host/posix/ModuleImage.h"
#include "host/posix/PidFile.h"
#include "host/posix/SettingsStore.h"
#include "host/posix/StopSignal.h"

#include <Message.h>
#include <ScreenSaver.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>


namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;


// One line on standard error, unless a stop was asked for (`stopFd`
// readable): the failure is then what the stop made of the run (a wait cut
// short, a connection shut down), and the signal says how the run ended.
int
fail(const std::string& error, int stopFd)
{
	if (!host::fd_readable(stopFd))
		host::print_line(stderr, error);
	return kExitFailure;
}


// The status, or 1 for a run whose output was lost (a full disk, a closed
// pipe): a line that could not be written must not look like success.
int
output_status(int status, int stopFd)
{
	errno = 0;
	if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
		const std::string reason = errno != 0 ? std::string(": ") + std::strerror(errno) : "";
		return fail("cannot write to standard output" + reason, stopFd);
	}
	return std::ferror(stderr) ? kExitFailure : status;
}


// The settings a run starts from.
struct RunSettings
{
	// The settings file's (see reads_settings_file), and -detail over them.
	BMessage message;
	// The file that the settings panel saves into; empty when there is none,
	// and then `pathError` says why when a file was to be read.
	std::string path;
	std::string pathError;
};


RunSettings
run_settings(const host::Options& options)
{
	RunSettings settings;
	if (host::reads_settings_file(options, std::getenv("XSCREENSAVER_WINDOW") != nullptr)) {
		settings.path = options.settings ? *options.settings
										 : host::default_settings_path(settings.pathError);
		if (settings.path.empty()) {
			// The settings window says it itself, as its failure.
			if (!options.config)
				host::print_line(stderr, settings.pathError);
		} else {
			std::string warning;
			settings.message = host::SettingsStore(settings.path).Load(warning);
			if (!warning.empty())
				host::print_line(stderr, warning);
		}
	}
	if (options.detail) {
		settings.message.RemoveName("detail");
		settings.message.AddInt8("detail", int8(*options.detail));
	}
	return settings;
}


// The settings window (or its screenshot) for a saver of the image; the
// saver is gone when this returns, before the image is unloaded.
int
run_config(const host::Options& options, const host::ModuleImage& image, RunSettings& settings,
	int stopFd, std::string& error)
{
	if (!options.screenshot && settings.path.empty())
		return fail(settings.pathError, stopFd);
	std::unique_ptr<BScreenSaver> saver(image.Factory()(&settings.message, host::kModuleImageId));
	if (saver == nullptr)
		return fail("the module " + image.Path() + " made no saver", stopFd);
	if (!host::saver_is_set_up(*saver, error))
		return fail(error, stopFd);
	if (!host::show_settings(*saver, options, settings.path, stopFd, error))
		return fail(error, stopFd);
	return 0;
}


int
run_host(int argc, char** argv, int stopFd)
{
	// A full disk or a file size limit is reported as an error, and a lost
	// display connection by the X error handler, instead of a silent kill.
	std::signal(SIGXFSZ, SIG_IGN);
	std::signal(SIGPIPE, SIG_IGN);

	host::Options options;
	std::string error;
	if (!host::parse_command_line(
			std::span<const char* const>(argv + 1, size_t(argc - 1)), options, error)) {
		host::print_line(stderr, error);
		return kExitUsage;
	}
	if (options.help || options.version) {
		std::fputs((options.help ? host::usage_text() : host::version_text()).c_str(), stdout);
		return 0;
	}
	RunSettings settings = run_settings(options);

	const std::string modulePath
		= options.module ? *options.module : host::default_module_path(error);
	if (modulePath.empty())
		return fail(error, stopFd);
	// Declared first, so that it is unloaded after everything else.
	const std::unique_ptr<host::ModuleImage> image = host::ModuleImage::Load(modulePath, error);
	if (image == nullptr)
		return fail(error, stopFd);

	if (options.config) {
		if (!host::can_show_settings(options, error))
			return fail(error, stopFd);
		return run_config(options, *image, settings, stopFd, error);
	}

	host::RunOptions run;
	run.delay = options.delay;
	run.frames = options.frames;
	if (options.outputDir && !run.frames)
		run.frames = host::kDefaultOutputFrames;
	run.fps = options.fps;
	run.stopFd = stopFd;
	std::unique_ptr<host::PidFile> pidFile;
	if (options.pidFile && (pidFile = host::PidFile::Write(*options.pidFile, error)) == nullptr)
		return fail(error, stopFd);
	if (host::runs_on_every_output(options)) {
		const host::RunStatus status
			= host::run_on_every_output(options, *image, settings.message, run, error);
		return host::exit_status(status) == 0 ? 0 : fail(error, stopFd);
	}

	const std::unique_ptr<host::FrameTarget> target
		= host::open_frame_target(options, stopFd, error);
	if (target == nullptr)
		return fail(error, stopFd);

	std::unique_ptr<BScreenSaver> saver(image->Factory()(&settings.message, host::kModuleImageId));
	if (saver == nullptr)
		return fail("the module " + modulePath + " made no saver", stopFd);

	const host::RunStatus status = host::run_saver(*saver, *target, run, error);
	saver.reset();

	if (host::exit_status(status) != 0)
		return fail(error, stopFd);
	const host::FrameTarget::EndText end = target->EndOfRunText();
	if (!end.warning.empty())
		host::print_line(stderr, end.warning);
	if (!end.result.empty())
		host::print_line(stdout, end.result);
	return 0;
}

} // namespace


int
main(int argc, char** argv)
{
	// A stop signal at any point is served: the saver stopped and deleted,
	// the image unloaded; then the process ends by that signal, as hacks
	// and shell tools do, so that the parent sees what ended it.
	host::StopSignal stop;
	int status;
	// A frame too large for the memory left ends the run with one line, not
	// with an abort; the saver and the image are released on the way out.
	try {
		status = run_host(argc, argv, stop.Fd());
	} catch (const std::bad_alloc&) {
		status = fail("out of memory", stop.Fd());
	} catch (const std::exception& exception) {
		status = fail(exception.what(), stop.Fd());
	}
	status = output_status(status, stop.Fd());
	host::end_by_signal(stop.End());
	return status;
}
