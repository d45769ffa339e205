/*
 * Turns the layer's colours, fonts and figures into GDI calls on a device context that the caller
 * owns. Brushes and pens live for one drawing call: made, used and freed through helpers that keep
 * a shared tally. Fonts go into a cache instead and stay there, so measuring and drawing share the
 * same handles. Each call that selects an object puts the former one back before it ends.
 */
#include "win32_gdi.h"

#include <map>
#include <tuple>

#include "gdi_tally.h"
#include "win32_backend.h"
#include "win32_wide.h"

namespace vcl::win32 {
namespace {

// A system colour's low byte is its COLOR_ index.
COLORREF ToColorRef(TColor c) {
  // Looked up at every use, so a changed colour scheme shows at the next painting.
  if (c & clSystemColor) return GetSysColor(static_cast<int>(c & 0xFF));
  return RGB(RedOf(c), GreenOf(c), BlueOf(c));
}

// Every GDI object goes through these, so that the tally is exact.
TGdiTally tally;

HBRUSH NewBrush(COLORREF color) {
  ++tally.created;
  return CreateSolidBrush(color);
}

HPEN NewPen(int style, int width, COLORREF color) {
  ++tally.created;
  return CreatePen(style, width, color);
}

// DeleteObject fails for a pen or brush still selected into a device context, and the tally then
// keeps it as live; callers select the old object back first.
void Free(HGDIOBJ object) {
  if (DeleteObject(object)) ++tally.deleted;
}

RECT ToRect(const TRect& r) { return {r.left, r.top, r.Right(), r.Bottom()}; }
}  // namespace

// A copy, so a test can hold one reading against a later one. Cached fonts remain in Live(): the
// first use of a new font raises it by one for good.
TGdiTally GdiTally() { return tally; }

// The key is everything that CreateFontW is given.
HFONT FontFor(const TFont& font) {
  // The cache owns the handles, so callers must not delete them. Colour is no part of the key,
  // being set on the device context when text is drawn.
  static std::map<std::tuple<std::string, int, bool, bool, bool, bool, int>, HFONT> fonts;
  const auto key = std::make_tuple(font.name, font.height, font.Bold(), font.style.italic, font.style.underline,
                                   font.style.strikeout, int{font.charset});
  auto it = fonts.find(key);
  if (it == fonts.end()) {
    ++tally.created;
    const HFONT f = CreateFontW(font.height, 0, 0, 0, font.Bold() ? FW_BOLD : FW_NORMAL, font.style.italic,
                                font.style.underline, font.style.strikeout, font.charset, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                Wide(font.name).c_str());
    it = fonts.emplace(key, f).first;
  }
  return it->second;
}

// One line of text in a font, as the canvas draws it and as labels that
// size themselves are fitted to it.
TSize TWin32Backend::TextExtent(const TFont& font, const std::string& text) {
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, FontFor(font));
  const std::wstring wide = Wide(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {size.cx, size.cy};
}

// A width of zero or less takes the stock null pen, which is neither counted nor freed.
// PS_INSIDEFRAME keeps a wide pen within the box: a 3 pixel pen on a rectangle 20 wide leaves 14
// for the brush.
template <class F>
void TGdiCanvas::Figure(F&& draw) {
  const HBRUSH b = NewBrush(ToColorRef(brush.color));
  const HPEN p = pen.width > 0 ? NewPen(PS_INSIDEFRAME, pen.width, ToColorRef(pen.color))
                               : static_cast<HPEN>(GetStockObject(NULL_PEN));
  const HGDIOBJ old_brush = SelectObject(dc_, b);
  const HGDIOBJ old_pen = SelectObject(dc_, p);
  draw();
  SelectObject(dc_, old_pen);
  SelectObject(dc_, old_brush);
  if (pen.width > 0) Free(p);
  Free(b);
}

void TGdiCanvas::DrawFillRect(const TRect& r) {
  const RECT box = ToRect(r);
  const HBRUSH b = NewBrush(ToColorRef(brush.color));
  ::FillRect(dc_, &box, b);
  Free(b);
}

void TGdiCanvas::DrawEllipse(const TRect& r) {
  Figure([&] { ::Ellipse(dc_, r.left, r.top, r.Right(), r.Bottom()); });
}

void TGdiCanvas::DrawRectangle(const TRect& r) {
  Figure([&] { ::Rectangle(dc_, r.left, r.top, r.Right(), r.Bottom()); });
}

// The line is one pixel wide whatever pen.width says.
void TGdiCanvas::DrawLine(int x1, int y1, int x2, int y2) {
  const HPEN p = NewPen(PS_SOLID, 1, ToColorRef(pen.color));
  const HGDIOBJ old = SelectObject(dc_, p);
  MoveToEx(dc_, x1, y1, nullptr);
  LineTo(dc_, x2, y2);
  SetPixelV(dc_, x2, y2, ToColorRef(pen.color));  // LineTo leaves the last pixel out
  SelectObject(dc_, old);
  Free(p);
}

// The background mode keeps what lies behind the letters, and TA_NOUPDATECP makes GDI place the
// text by x and y, not by the current position.
void TGdiCanvas::DrawTextAt(int x, int y, const std::string& text, const TRect& clip) {
  const HGDIOBJ old = SelectObject(dc_, FontFor(font));
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, ToColorRef(font.color));
  SetTextAlign(dc_, TA_LEFT | TA_TOP | TA_NOUPDATECP);
  const RECT box = ToRect(clip);
  const std::wstring wide = Wide(text);
  ExtTextOutW(dc_, x, y, ETO_CLIPPED, &box, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
  SelectObject(dc_, old);
}


// Clips nest and can only shrink: 50 to 150 pushed inside 0 to 100 leaves 50 to 100. Each push
// needs its own PopClip, which restores the latest saved state.
void TGdiCanvas::PushClip(const TRect& r) {
  SaveDC(dc_);
  IntersectClipRect(dc_, r.left, r.top, r.Right(), r.Bottom());
}

void TGdiCanvas::PopClip() { RestoreDC(dc_, -1); }

}  // namespace vcl::win32
