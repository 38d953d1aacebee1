// Outputs without a display: every frame into a PNG file, or nowhere.
#ifndef HOST_HEADLESS_HEADLESS_TARGET_H
#define HOST_HEADLESS_HEADLESS_TARGET_H

#include "host/common/FrameSize.h"
#include "host/common/FrameTarget.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>


namespace host {

// A target of a fixed size that never waits for a tick. With an output
// folder, each frame is written as FOLDER/frame-NNNN.png (%04d, counting
// from 0); without one, frames are discarded.
//
// A Present that covers the whole target starts a frame, and so does the
// first Present of a tick: a part of a frame (another size, or not at the
// corner) then lies in a frame of the target's size in the view colour
// (backdrop_color: black where it is transparent). A part that follows in
// the same tick (the -fps figures) is drawn over the frame. The frame is
// written once it is complete: at the next frame, the next wait or the end
// of the run.
class HeadlessTarget : public FrameTarget
{
public:
	// For --output: makes the folder if it is missing (mode 0777 less the
	// umask), removes the temporary files of frames that a killed run left
	// in it (see write_png) and notes the frame-*.png files it holds
	// already. Null with one line in `error` when it cannot be made or is
	// not a folder.
	static std::unique_ptr<HeadlessTarget> Open(
		FrameSize size, std::optional<std::string> outputFolder, std::string& error);

	explicit HeadlessTarget(FrameSize size, std::optional<std::string> outputFolder = {});
	~HeadlessTarget() override;

	int Width() const override { return fSize.width; }
	int Height() const override { return fSize.height; }
	void SetViewColor(rgb_color color) override { fBackdrop = backdrop_color(color); }
	void Present(const BBitmap& bitmap, BPoint where) override;
	// Returns at once: kQuit when `stopFd` is readable, kError once a frame
	// could not be written, else kTick.
	WaitResult WaitForTick(Clock::time_point deadline, int stopFd, std::string& error) override;
	bool FinishRun(std::string& error) override;

	// The first write failure (one line), or empty.
	const std::string& Failure() const { return fFailure; }
	int64 FramesPresented() const { return fFrames; }

	// For --output, once the run is over: the closing line, "wrote N frames
	// to FOLDER (frame-0000.png to ...)"; and when the folder held
	// frame-*.png files before that this run did not overwrite, one warning
	// line that says how many (else empty).
	std::string WrittenText() const;
	std::string LeftOverText() const;
	// Both, for a run into a folder.
	EndText EndOfRunText() const override;

	// The file name of a frame: frame-0000.png, frame-0001.png, ...
	static std::string FrameFileName(int64 frame);

private:
	void _WriteFrame();

	FrameSize fSize;
	std::optional<std::string> fFolder;
	int64 fFrames = 0;
	std::string fFailure;
	// The frame-*.png files that were in the folder when it was opened.
	std::vector<std::string> fFoundFrames;
	// The frame that the Presents of a tick are composed in, made when first
	// needed, and whether it holds a frame not written yet.
	std::unique_ptr<BBitmap> fFrame;
	bool fUnwritten = false;
	// Whether a frame was started since the last wait.
	bool fInFrame = false;
	// What the frame shows where its Presents do not reach.
	rgb_color fBackdrop = {0, 0, 0, 255};
};

} // namespace host

#endif
