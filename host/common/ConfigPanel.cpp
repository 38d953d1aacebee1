#include "host/common/ConfigPanel.h"


#include <Message.h>
#include <ScreenSaver.h>
#include <StringView.h>

#include <ViewPrivate.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>


using BPrivate::ViewPrivate;


namespace host {

namespace {

constexpr rgb_color kShadowColor = {152, 152, 152, 255};
constexpr rgb_color kLightColor = {255, 255, 255, 255};
constexpr rgb_color kOutlineColor = {80, 80, 80, 255};
constexpr rgb_color kBezelColor = {188, 188, 188, 255};
constexpr rgb_color kStandColor = {164, 164, 164, 255};
constexpr rgb_color kScreenColor = {0, 0, 0, 255};
constexpr rgb_color kScreenTextColor = {200, 200, 200, 255};

constexpr BRect kBezelFrame(110, 10, 309, 157);
constexpr BRect kNeckFrame(192, 158, 227, 166);
constexpr BRect kFootFrame(165, 167, 254, 172);


// The window's background: a monitor around the preview, and an etched box
// around the panel.
class WindowView : public BView
{
public:
	explicit WindowView(int height) :
		BView(BRect(0, 0, kConfigWindowWidth - 1, height - 1), "settings window",
			B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(kConfigWindowColor);
	}

	void Draw(BRect) override
	{
		_Box(kBezelFrame, kBezelColor);
		SetHighColor(kShadowColor);
		StrokeRect(BRect(kPreviewFrame.left - 1, kPreviewFrame.top - 1, kPreviewFrame.right + 1,
			kPreviewFrame.bottom + 1));
		SetHighColor(kConfigLampColor);
		FillRect(BRect(kBezelFrame.right - 14, kBezelFrame.bottom - 6, kBezelFrame.right - 11,
			kBezelFrame.bottom - 4));
		_Box(kNeckFrame, kStandColor);
		_Box(kFootFrame, kStandColor);

		const BRect box(kPanelFrame.left - 3, kPanelFrame.top - 3, kPanelFrame.right + 3,
			kPanelFrame.bottom + 3);
		SetHighColor(kShadowColor);
		StrokeRect(box);
		SetHighColor(kLightColor);
		StrokeRect(BRect(box.left + 1, box.top + 1, box.right + 1, box.bottom + 1));
	}

private:
	void _Box(BRect frame, rgb_color face)
	{
		SetHighColor(face);
		FillRect(frame);
		SetHighColor(kLightColor);
		StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.right - 1, frame.top + 1));
		StrokeLine(BPoint(frame.left + 1, frame.top + 1), BPoint(frame.left + 1, frame.bottom - 1));
		SetHighColor(kOutlineColor);
		StrokeRect(frame);
	}
};


// The monitor's screen: what the saver's preview draws into, or the note that
// it declined.
class PreviewScreen : public BView
{
public:
	PreviewScreen() : BView(kPreviewFrame, "preview", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		SetViewColor(kScreenColor);
	}

	void SetDeclined(bool declined) { fDeclined = declined; }

	void Draw(BRect) override
	{
		if (!fDeclined)
			return;
		font_height height;
		GetFontHeight(&height);
		const BRect bounds = Bounds();
		const float x = std::floor((bounds.Width() + 1 - StringWidth(kNoPreviewText)) / 2);
		const float y = std::floor(
			(bounds.Height() + 1 + std::ceil(height.ascent) - std::ceil(height.descent)) / 2);
		SetHighColor(kScreenTextColor);
		DrawString(kNoPreviewText, BPoint(x, y));
	}

private:
	bool fDeclined = false;
};


// The text cut at a character's end and ended with an ellipsis where it is
// wider than the view.
std::string
fitting_text(const BView& view, const std::string& text)
{
	const float width = view.Bounds().Width() + 1;
	if (view.StringWidth(text.c_str()) <= width)
		return text;
	constexpr const char* kEllipsis = "\u2026";
	std::string cut = text;
	while (!cut.empty() && view.StringWidth((cut + kEllipsis).c_str()) > width) {
		cut.pop_back();
		// Not inside a character.
		while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xc0) == 0x80)
			cut.pop_back();
		if (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xc0)
			cut.pop_back();
	}
	return cut + kEllipsis;
}


// The views that take the focus, in the order Tab visits them.
void
collect_navigable(BView* view, std::vector<BView*>& views)
{
	if ((view->Flags() & B_NAVIGABLE) != 0)
		views.push_back(view);
	for (int32 i = 0; i < view->CountChildren(); i++)
		collect_navigable(view->ChildAt(i), views);
}

} // namespace


int32
config_window_scale(double dpi)
{
	constexpr double kDoubleDpi = 192;
	return dpi >= kDoubleDpi ? 2 : 1;
}


ConfigPanel::ConfigPanel(BScreenSaver& saver, int32 scale, const std::string& note) :
	fSaver(saver),
	fScale(std::clamp<int32>(scale, 1, ViewPrivate::kLargestDrawingScale)),
	fBitmap(BRect(0, 0, kConfigWindowWidth * fScale - 1,
				config_window_height(!note.empty()) * fScale - 1),
		B_RGB32, true),
	fRoot(std::make_unique<WindowView>(config_window_height(!note.empty())))
{
	ViewPrivate::SetDrawingScale(*fRoot, fScale);
	auto preview = std::make_unique<PreviewScreen>();
	PreviewScreen* previewView = preview.get();
	fPreview = preview.release();
	fRoot->AddChild(fPreview);
	fPanel = new BView(kPanelFrame, "panel", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	fPanel->SetViewColor(kConfigWindowColor);
	fRoot->AddChild(fPanel);
	fBitmap.AddChild(fRoot.get());
	if (!note.empty()) {
		auto* noteView = new BStringView(kNoteFrame, "note", "", B_FOLLOW_LEFT | B_FOLLOW_TOP);
		noteView->SetViewColor(kConfigWindowColor);
		fRoot->AddChild(noteView);
		noteView->SetText(fitting_text(*noteView, note).c_str());
	}

	// As the platform's preferences window does: the panel first, then the
	// preview request.
	fSaver.StartConfig(fPanel);
	const bool previewRuns = fSaver.StartSaver(fPreview, true) == B_OK;
	previewView->SetDeclined(!previewRuns);
	ViewPrivate::DrawTree(*fRoot);
	if (previewRuns)
		fPreviewTicker.emplace(fSaver, *fPreview, Clock::now());
}


ConfigPanel::~ConfigPanel()
{
	Close();
	fBitmap.RemoveChild(fRoot.get());
	// fRoot deletes the whole tree, the module's widgets included.
}


void
ConfigPanel::Close()
{
	if (!fOpen)
		return;
	fOpen = false;
	fTracked = nullptr;
	fSaver.StopConfig();
	if (fPreviewTicker) {
		fSaver.StopSaver();
		fPreviewTicker.reset();
	}
}


bool
ConfigPanel::SaveAndClose(BMessage& state)
{
	if (!fOpen)
		return false;
	const bool keep = fSaver.SaveState(&state) == B_OK;
	Close();
	return keep;
}


void
ConfigPanel::Draw()
{
	ViewPrivate::DrawTree(*fPanel);
}


BPoint
ConfigPanel::_InView(const BView* view, BPoint where) const
{
	for (; view != nullptr && view != fRoot.get(); view = view->Parent())
		where = where - view->Frame().LeftTop();
	return where;
}


BPoint
ConfigPanel::_InUnits(BPoint where) const
{
	// The unit's pixel that the window's pixel lies in.
	return BPoint(std::floor(where.x / float(fScale)), std::floor(where.y / float(fScale)));
}


void
ConfigPanel::_SetFocus(BView* view)
{
	if (view == fFocus)
		return;
	if (fFocus != nullptr)
		fFocus->MakeFocus(false);
	fFocus = view;
	if (fFocus != nullptr)
		fFocus->MakeFocus(true);
}


void
ConfigPanel::MouseDown(BPoint where)
{
	if (!fOpen)
		return;
	where = _InUnits(where);
	BView* view = ViewPrivate::ViewAt(*fRoot, where);
	if (view == nullptr)
		return;
	if ((view->Flags() & B_NAVIGABLE) != 0)
		_SetFocus(view);
	fTracked = view;
	view->MouseDown(_InView(view, where));
}


void
ConfigPanel::MouseMoved(BPoint where)
{
	if (!fOpen || fTracked == nullptr)
		return;
	const BPoint local = _InView(fTracked, _InUnits(where));
	const uint32 transit = fTracked->Bounds().Contains(local) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW;
	fTracked->MouseMoved(local, transit, nullptr);
}


void
ConfigPanel::MouseUp(BPoint where)
{
	if (!fOpen || fTracked == nullptr)
		return;
	BView* view = fTracked;
	fTracked = nullptr;
	view->MouseUp(_InView(view, _InUnits(where)));
}


void
ConfigPanel::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fOpen || bytes == nullptr || numBytes < 1)
		return;
	if (bytes[0] == '\t') {
		std::vector<BView*> navigable;
		collect_navigable(fRoot.get(), navigable);
		if (navigable.empty())
			return;
		const auto current = std::find(navigable.begin(), navigable.end(), fFocus);
		_SetFocus(current == navigable.end() || current + 1 == navigable.end() ? navigable.front()
																			   : *(current + 1));
		return;
	}
	if (fFocus != nullptr)
		fFocus->KeyDown(bytes, numBytes);
}

} // namespace host
