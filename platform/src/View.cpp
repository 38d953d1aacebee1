#include <Bitmap.h>
#include <Region.h>
#include <View.h>

#include "fill/TriangleFiller.h"

#include <BitmapPresenter.h>
#include <BitmapPrivate.h>
#include <ViewPrivate.h>

#include <algorithm>
#include <cmath>


using BPrivate::BitmapPrivate;


const char* B_EMPTY_STRING = "";


BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags) :
	fName(name != nullptr ? name : ""),
	fHasName(name != nullptr),
	fFrame(frame),
	fResizingMode(resizingMode),
	fFlags(flags),
	fFont(*be_plain_font)
{
}


BView::~BView()
{
	if (fBitmap != nullptr)
		fBitmap->RemoveChild(this);
	if (fParent != nullptr)
		fParent->RemoveChild(this);
	// Children are owned; each one's destructor would otherwise remove itself
	// from the vector while it is walked.
	std::vector<BView*> children;
	children.swap(fChildren);
	for (BView* child : children) {
		child->fParent = nullptr;
		delete child;
	}
}


void
BView::MoveTo(float x, float y)
{
	fFrame.OffsetTo(x, y);
	_UpdateClip();
}


void
BView::ResizeTo(float width, float height)
{
	fFrame.right = fFrame.left + width;
	fFrame.bottom = fFrame.top + height;
	_UpdateClip();
}


void
BView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = fFrame.Width();
	if (height != nullptr)
		*height = fFrame.Height();
}


void
BView::ResizeToPreferred()
{
	float width;
	float height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}


void
BView::AddChild(BView* child, BView* before)
{
	// A view has one place: under one parent or attached to one bitmap, and
	// never under itself or its own descendants.
	if (child == nullptr || child->fParent != nullptr || child->fBitmap != nullptr)
		return;
	for (const BView* view = this; view != nullptr; view = view->fParent) {
		if (view == child)
			return;
	}
	auto place = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(before != nullptr ? place : fChildren.end(), child);
	child->fParent = this;
	child->_UpdateClip();
	child->AttachedToWindow();
}


bool
BView::RemoveChild(BView* child)
{
	const auto found = std::find(fChildren.begin(), fChildren.end(), child);
	if (child == nullptr || found == fChildren.end())
		return false;
	fChildren.erase(found);
	child->fParent = nullptr;
	child->_UpdateClip();
	return true;
}


BView*
BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= CountChildren())
		return nullptr;
	return fChildren[index];
}


BView*
BPrivate::ViewPrivate::ViewAt(BView& view, BPoint where)
{
	if (!view.Bounds().Contains(where))
		return nullptr;
	// Later children are drawn over earlier ones, so they are asked first.
	for (int32 i = view.CountChildren() - 1; i >= 0; i--) {
		BView* child = view.ChildAt(i);
		const BRect frame = child->Frame();
		BView* hit = ViewAt(*child, BPoint(where.x - frame.left, where.y - frame.top));
		if (hit != nullptr)
			return hit;
	}
	return &view;
}


void
BPrivate::ViewPrivate::SetDrawingScale(BView& root, int32 scale)
{
	root.fDrawingScale = std::clamp<int32>(scale, 1, kLargestDrawingScale);
	root._UpdateClip();
}


void
BView::SetHighColor(rgb_color color)
{
	fHighColor = color;
}


void
BView::SetLowColor(rgb_color color)
{
	fLowColor = color;
}


void
BView::SetViewColor(rgb_color color)
{
	fViewColor = color;
}


void
BView::SetFont(const BFont* font, uint32 properties)
{
	if (font == nullptr)
		return;
	if ((properties & B_FONT_FAMILY_AND_STYLE) != 0) {
		font_family family;
		font_style style;
		font->GetFamilyAndStyle(&family, &style);
		fFont.SetFamilyAndStyle(family, style);
	}
	if ((properties & B_FONT_SIZE) != 0)
		fFont.SetSize(font->Size());
}


void
BView::SetFontSize(float size)
{
	fFont.SetSize(size);
}


float
BView::StringWidth(const char* text) const
{
	return fFont.StringWidth(text);
}


void
BView::_SetAttachedBitmap(BBitmap* bitmap)
{
	fBitmap = bitmap;
	_UpdateClip();
}


void
BView::_UpdateClip()
{
	const BView* root = this;
	while (root->fParent != nullptr)
		root = root->fParent;
	fTarget = root->fBitmap;
	fScale = root->fDrawingScale;
	fOrigin = BPoint();
	fClipArea = BRect();
	fClip = PixelRect();
	if (fTarget != nullptr) {
		// The frames are added from this view up, as the float sums always
		// were, so that a fractional frame draws where it did. The root's
		// frame is in the bitmap's coordinates, whose bounds' left-top corner
		// is column 0, row 0.
		for (const BView* view = this; view != nullptr; view = view->fParent) {
			fOrigin.x += view->fFrame.left;
			fOrigin.y += view->fFrame.top;
		}
		const BRect bounds = fTarget->Bounds();
		fOrigin.x -= bounds.left / float(fScale);
		fOrigin.y -= bounds.top / float(fScale);
		// The ancestors' origins are up to date: they were worked out before
		// this view's.
		fClipArea = Bounds().OffsetByCopy(fOrigin.x, fOrigin.y);
		for (const BView* view = fParent; view != nullptr; view = view->fParent)
			fClipArea = fClipArea & view->Bounds().OffsetByCopy(view->fOrigin.x, view->fOrigin.y);
		if (fConstrained)
			fClipArea = fClipArea & fConstraint.OffsetByCopy(fOrigin.x, fOrigin.y);

		// The units' pixels inside the area, then the bitmap's pixels that
		// they cover.
		const int32 scale = fScale;
		const auto range = [scale](float low, float high, int32 count, int32& first, int32& last) {
			// std::max and std::min keep a NaN first operand, which then fails
			// the comparison.
			const double from = std::max(double(low), 0.0);
			const double to = std::min(double(high), std::ceil(double(count) / scale) - 1);
			if (!(from <= to))
				return;
			first = int32(std::ceil(from)) * scale;
			last = std::min(int32(std::floor(to)) * scale + scale - 1, count - 1);
		};
		range(fClipArea.left, fClipArea.right, BitmapPrivate::PixelWidth(*fTarget), fClip.left,
			fClip.right);
		range(fClipArea.top, fClipArea.bottom, BitmapPrivate::PixelHeight(*fTarget), fClip.top,
			fClip.bottom);
	}
	for (BView* child : fChildren)
		child->_UpdateClip();
}


void
BView::ConstrainClippingRegion(BRegion* region)
{
	fConstrained = region != nullptr;
	fConstraint = region != nullptr ? region->Frame() : BRect();
	_UpdateClip();
}


void
BView::FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p)
{
	// The view's origin and clip in the bitmap's pixels, worked out when it
	// was attached or moved; the clip is empty without a bitmap or bits.
	if (fClip.IsEmpty())
		return;
	// Adding a zero origin changes no snapped coordinate, so it is not
	// tested for. At a drawing scale the corners move to the bitmap's pixels
	// (pixel edges are whole coordinates, so a scale is a product).
	BPoint corners[3] = {p1 + fOrigin, p2 + fOrigin, p3 + fOrigin};
	if (fScale != 1) {
		for (BPoint& corner : corners)
			corner = BPoint(corner.x * float(fScale), corner.y * float(fScale));
	}
	const fill::PixelTarget target = {static_cast<uint32*>(fTarget->Bits()),
		fTarget->BytesPerRow() / 4, fClip.left, fClip.top, fClip.right, fClip.bottom};
	fill::fill_triangle(target, {corners[0].x, corners[0].y}, {corners[1].x, corners[1].y},
		{corners[2].x, corners[2].y}, pixel_word(p.data[0] != 0 ? fHighColor : fLowColor));
}


void
BView::FillRect(BRect rect, pattern p)
{
	if (fTarget == nullptr || fTarget->Bits() == nullptr)
		return;
	// The pixels whose centres lie inside the rectangle, edges included. The
	// clip is taken with its fractions: rectangles reach half a pixel beyond
	// their edges, and so do clip edges for them.
	const BRect area = rect.OffsetByCopy(fOrigin.x, fOrigin.y) & fClipArea;
	// Also false with a NaN edge, which must not reach the conversions.
	if (!area.IsValid())
		return;
	const double columns = BitmapPrivate::PixelWidth(*fTarget);
	const double rows = BitmapPrivate::PixelHeight(*fTarget);
	// Each unit's pixel is scale x scale of the bitmap's.
	const double scale = fScale;
	const int32 left = int32(std::clamp(std::ceil(area.left - 0.5) * scale, 0.0, columns));
	const int32 right = int32(std::clamp((std::floor(area.right + 0.5) + 1) * scale, 0.0, columns));
	const int32 top = int32(std::clamp(std::ceil(area.top - 0.5) * scale, 0.0, rows));
	const int32 bottom = int32(std::clamp((std::floor(area.bottom + 0.5) + 1) * scale, 0.0, rows));
	if (left >= right || top >= bottom)
		return;
	const uint32 word = pixel_word(p.data[0] != 0 ? fHighColor : fLowColor);
	const size_t wordsPerRow = size_t(fTarget->BytesPerRow() / 4);
	uint32* line = static_cast<uint32*>(fTarget->Bits()) + size_t(top) * wordsPerRow;
	for (int32 row = top; row < bottom; row++, line += wordsPerRow)
		std::fill(line + left, line + right, word);
}


void
BView::StrokeRect(BRect rect, pattern p)
{
	FillRect(BRect(rect.left, rect.top, rect.right, rect.top), p);
	FillRect(BRect(rect.left, rect.bottom, rect.right, rect.bottom), p);
	FillRect(BRect(rect.left, rect.top, rect.left, rect.bottom), p);
	FillRect(BRect(rect.right, rect.top, rect.right, rect.bottom), p);
}


void
BView::StrokeLine(BPoint from, BPoint to, pattern p)
{
	// Widgets draw only horizontal and vertical lines.
	FillRect(BRect(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
				 std::max(from.y, to.y)),
		p);
}


void
BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fPenLocation);
}


void
BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == nullptr)
		return;
	if (fPresenter != nullptr) {
		fPresenter->Present(*bitmap, where);
		return;
	}
	_DrawBitmapPixels(*bitmap, where, 0, BitmapPrivate::PixelWidth(*bitmap) - 1, 0,
		BitmapPrivate::PixelHeight(*bitmap) - 1);
}


void
BView::DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect)
{
	if (bitmap == nullptr)
		return;
	// The whole pixels of the bitmap that the rectangle's edges reach, as a
	// rectangle of whole coordinates covers them (none for NaN); the bounds'
	// left-top corner is column 0, row 0.
	const double columns = BitmapPrivate::PixelWidth(*bitmap);
	const double rows = BitmapPrivate::PixelHeight(*bitmap);
	const BRect bounds = bitmap->Bounds();
	double left = std::floor(double(bitmapRect.left) - bounds.left);
	double top = std::floor(double(bitmapRect.top) - bounds.top);
	// Where the whole bitmap would go for the part to land on the corner.
	const BPoint where(float(double(viewRect.left) - left), float(double(viewRect.top) - top));
	left = std::max(0.0, left);
	top = std::max(0.0, top);
	const double right = std::min(columns - 1, std::floor(double(bitmapRect.right) - bounds.left));
	const double bottom = std::min(rows - 1, std::floor(double(bitmapRect.bottom) - bounds.top));
	const bool any = bitmapRect.left <= bitmapRect.right && bitmapRect.top <= bitmapRect.bottom
		&& left <= right && top <= bottom;
	if (fPresenter != nullptr) {
		// The host hears of every frame, also one of which nothing changed
		// (an invalid part) and one without pixels, which it reports.
		fPresenter->PresentPart(*bitmap, where,
			any ? BRect(float(left), float(top), float(right), float(bottom)) : BRect());
		return;
	}
	if (!any)
		return;
	_DrawBitmapPixels(*bitmap, where, int32(left), int32(right), int32(top), int32(bottom));
}


void
BView::_DrawBitmapPixels(const BBitmap& bitmap, BPoint where, int32 fromPixelColumn,
	int32 toPixelColumn, int32 fromPixelRow, int32 toPixelRow)
{
	if (fClip.IsEmpty() || bitmap.Bits() == nullptr)
		return;
	const double leftEdge = std::floor(double(fOrigin.x) + where.x);
	const double topEdge = std::floor(double(fOrigin.y) + where.y);
	// Also false for NaN; a picture placed further out covers no pixel.
	if (!(std::fabs(leftEdge) < 0x1p31 && std::fabs(topEdge) < 0x1p31))
		return;
	const int64 scale = fScale;
	const int64 left = int64(leftEdge) * scale;
	const int64 top = int64(topEdge) * scale;
	const int32 columns = BitmapPrivate::PixelWidth(bitmap);
	// The target pixels that the picture's pixels cover, within the clip.
	const int64 fromColumn = std::max<int64>(left + fromPixelColumn * scale, fClip.left);
	const int64 toColumn = std::min<int64>(left + (toPixelColumn + 1) * scale - 1, fClip.right);
	const int64 fromRow = std::max<int64>(top + fromPixelRow * scale, fClip.top);
	const int64 toRow = std::min<int64>(top + (toPixelRow + 1) * scale - 1, fClip.bottom);
	const size_t targetColumns = size_t(BitmapPrivate::PixelWidth(*fTarget));
	// Word by word from the top left, as a picture drawn into its own bitmap
	// always was; at a scale, each word as a square.
	for (int64 y = fromRow; y <= toRow; y++) {
		const uint32* source = static_cast<const uint32*>(bitmap.Bits())
			+ size_t((y - top) / scale) * size_t(columns);
		uint32* line = static_cast<uint32*>(fTarget->Bits()) + size_t(y) * targetColumns;
		if (scale == 1) {
			for (int64 x = fromColumn; x <= toColumn; x++)
				line[x] = source[x - left];
		} else {
			for (int64 x = fromColumn; x <= toColumn; x++)
				line[x] = source[(x - left) / scale];
		}
	}
}


void
BView::AttachedToWindow()
{
}


void
BView::Draw(BRect)
{
}


void
BView::MouseDown(BPoint)
{
}


void
BView::MouseUp(BPoint)
{
}


void
BView::MouseMoved(BPoint, uint32, const BMessage*)
{
}


void
BView::KeyDown(const char*, int32)
{
}


void
BView::MakeFocus(bool focus)
{
	fIsFocus = focus;
}


void
BView::Flush() const
{
}


void
BView::Sync() const
{
	if (BBitmap* bitmap = _TargetBitmap())
		bitmap->fSyncCount++;
}


void
BPrivate::ViewPrivate::DrawTree(BView& view)
{
	if (view.fViewColor.alpha != 0) {
		const rgb_color high = view.fHighColor;
		view.fHighColor = view.fViewColor;
		view.FillRect(view.Bounds());
		view.fHighColor = high;
	}
	view.Draw(view.Bounds());
	// A Draw may add, remove or delete children: those of the moment before
	// that are still children are drawn, each once.
	const std::vector<BView*> children = view.fChildren;
	for (BView* child : children) {
		if (std::find(view.fChildren.begin(), view.fChildren.end(), child) != view.fChildren.end())
			DrawTree(*child);
	}
}
