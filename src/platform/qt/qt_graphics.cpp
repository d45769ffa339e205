#include "qt_graphics.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/stat.h>
#include FT_FREETYPE_H

#include <QApplication>
#include <QFontMetrics>
#include <QPalette>
#include <QStyle>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>

#include "desktop_appearance.h"
#include "qt_backend.h"
#include "vcl/forms.h"
#include "vcl/text.h"

namespace vcl::qt {

QColor ToQColor(TColor c) {
  if (c & clSystemColor) {
    // The form and the panel are a dialog's face: the window's colour of a
    // themed desktop, whose buttons may have one of their own.
    const QPalette palette = QApplication::palette();
    switch (c) {
      case clBtnFace: return palette.color(QPalette::Window);
      case clWindowText: return palette.color(QPalette::WindowText);
      case clBtnHighlight: return palette.color(QPalette::Light);
      case clBtnShadow: return palette.color(QPalette::Dark);
      default: return palette.color(QPalette::Window);
    }
  }
  return QColor(RedOf(c), GreenOf(c), BlueOf(c));
}

namespace {

// The most that the first frame waits for the desktop's first answers: a
// portal that is running answers in a few milliseconds, while Qt starts.
constexpr auto kFirstAnswersBound = std::chrono::milliseconds(5);

using FcPatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// The installed face that draws a family, asked for as one that covers
// Russian: every text of the program is Russian, and for a family it does
// not have, fontconfig would prefer under a Chinese or Japanese locale a
// face without Cyrillic (Droid Sans Fallback). Qt is then given the face
// itself, which it finds among fontconfig's without asking again.
FcPatternPtr FaceDrawing(const std::string& family, bool bold, bool italic) {
  FcPatternPtr pattern(FcPatternCreate(), FcPatternDestroy);
  if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())) ||
      !FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR) ||
      !FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN) ||
      !FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ru")) ||
      !FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern))
    throw std::bad_alloc();
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // The start-up made sure that fonts are there: no match means no memory.
  FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
  if (!match) throw std::bad_alloc();
  return match;
}

std::string StringOf(const FcPattern& pattern, const char* what, const std::string& otherwise) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(&pattern, what, 0, &value) != FcResultMatch) return otherwise;
  return reinterpret_cast<const char*>(value);
}

// Qt draws with a face it cannot load as with none, in silence: a face
// that FreeType, which Qt draws with, cannot open is said to be so before
// anything is drawn, and a file that could not be read for want of memory
// is said to be that.
void CheckLoads(const std::string& file) {
  if (file.empty()) return;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::bad_alloc();
  FT_Face face = nullptr;
  const FT_Error error = FT_New_Face(library, file.c_str(), 0, &face);
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (error == 0) return;
  if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
  // FreeType maps the file: where that failed for want of memory, room for
  // reading it is not there either. (Volatile, so that the compiler keeps
  // the allocation that it would otherwise drop as unused.)
  struct stat file_stat {};
  if (stat(file.c_str(), &file_stat) == 0 && file_stat.st_size > 0) {
    void* volatile room = std::malloc(static_cast<std::size_t>(file_stat.st_size));
    if (!room) throw std::bad_alloc();
    std::free(room);
  }
  throw std::runtime_error("cannot load the font " + Printable(file, 200) + ": the file is damaged or unreadable");
}

}  // namespace

const QFont& FontFor(const TFont& font) {
  // Kept to the end of the process, as the application is (qt_backend.cpp).
  static auto& fonts = *new std::map<std::tuple<std::string, bool, bool, int>, QFont>;
  const bool bold = font.Bold(), italic = font.style.italic;
  const int size = font.PixelHeight();
  const auto key = std::make_tuple(font.name, bold, italic, size);
  if (const auto found = fonts.find(key); found != fonts.end()) return found->second;
  const FcPatternPtr face = FaceDrawing(font.name, bold, italic);
  CheckLoads(StringOf(*face, FC_FILE, {}));
  QFont made(QString::fromStdString(StringOf(*face, FC_FAMILY, font.name)));
  made.setPixelSize(size);
  made.setWeight(bold ? QFont::Bold : QFont::Normal);
  made.setItalic(italic);
  made.setUnderline(font.style.underline);
  made.setStrikeOut(font.style.strikeout);
  return fonts.emplace(key, made).first->second;
}

void UseScheme(const std::optional<TScheme>& scheme) {
  // Nothing is set while the desktop has said nothing.
  static std::optional<TScheme> used;
  if (scheme == used) return;
  used = scheme;
  QPalette palette = QApplication::style()->standardPalette();
  if (scheme) {
    palette.setColor(QPalette::Window, ToQColor(scheme->face));
    palette.setColor(QPalette::WindowText, ToQColor(scheme->text));
    palette.setColor(QPalette::Light, ToQColor(scheme->light));
    palette.setColor(QPalette::Dark, ToQColor(scheme->shadow));
    palette.setColor(QPalette::Button, ToQColor(scheme->button));
    palette.setColor(QPalette::ButtonText, ToQColor(scheme->button_text));
    palette.setColor(QPalette::Highlight, ToQColor(scheme->highlight));
  }
  QApplication::setPalette(palette);
}

void FollowDesktopColours(TAppearanceWatch& watch) {
  UseScheme(SchemeOf(watch.Await(kFirstAnswersBound)));
  watch.Follow([&watch] {
    QMetaObject::invokeMethod(qApp, [&watch] { UseScheme(SchemeOf(watch.Now())); }, Qt::QueuedConnection);
  });
}

// One line of text in a font, as the canvas draws it and as labels that
// size themselves are fitted to it.
TSize TQtBackend::TextExtent(const TFont& font, const std::string& text) {
  const QFontMetrics metrics(FontFor(font));
  return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

TQtCanvas::TQtCanvas(QPainter& painter, const TRect& clip, int x, int y) : TCanvas(clip, x, y), painter_(painter) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setClipRect(clip.left + x, clip.top + y, clip.width, clip.height, Qt::IntersectClip);
}

void TQtCanvas::DrawFillRect(const TRect& r) { painter_.fillRect(r.left, r.top, r.width, r.height, ToQColor(brush.color)); }

int TQtCanvas::DeviceWidth(int width) const {
  const qreal ratio = painter_.device()->devicePixelRatio();
  return ScaledLineWidth(width, static_cast<int>(std::lround(ratio * TForm::kDesignDpi)), TForm::kDesignDpi);
}

// A pen's stroke lies half on each side of its path: a path half the
// width inside the figure's box keeps the outline inside it, with both its
// sides on the device's pixel boundaries, so that no pixel is half covered
// (which Qt's ellipses and rectangles would round differently). The
// device's pixels, at a device pixel ratio (a Wayland output's scale), are
// finer than the layout's.
bool TQtCanvas::UsePen(const TRect& r, QRectF& path) {
  if (pen.width <= 0) {
    painter_.setPen(Qt::NoPen);
    return false;
  }
  const qreal w = DeviceWidth(pen.width) / painter_.device()->devicePixelRatio();
  QPen qpen(ToQColor(pen.color), w);
  qpen.setJoinStyle(Qt::MiterJoin);
  painter_.setPen(qpen);
  path = QRectF(r.left + w / 2, r.top + w / 2, r.width - w, r.height - w);
  return true;
}

void TQtCanvas::DrawEllipse(const TRect& r) {
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQColor(brush.color));
  painter_.drawEllipse(QRect(r.left, r.top, r.width, r.height));
  QRectF path;
  if (!UsePen(r, path)) return;
  painter_.setBrush(Qt::NoBrush);
  painter_.drawEllipse(path);
}

void TQtCanvas::DrawRectangle(const TRect& r) {
  DrawFillRect(r);
  QRectF path;
  if (!UsePen(r, path)) return;
  painter_.setBrush(Qt::NoBrush);
  painter_.drawRect(path);
}

void TQtCanvas::DrawLine(int x1, int y1, int x2, int y2) {
  const QColor color = ToQColor(pen.color);
  const qreal w = DeviceWidth(1) / painter_.device()->devicePixelRatio();
  // Both ends are drawn: as a run of pixels where the line is straight.
  if (x1 == x2 || y1 == y2) {
    painter_.fillRect(QRectF(std::min(x1, x2), std::min(y1, y2), x1 == x2 ? w : std::abs(x2 - x1) + 1,
                             y1 == y2 ? w : std::abs(y2 - y1) + 1),
                      color);
    return;
  }
  painter_.setPen(QPen(color, w));
  painter_.drawLine(x1, y1, x2, y2);
  painter_.drawPoint(x2, y2);
}

void TQtCanvas::DrawTextAt(int x, int y, const std::string& text, const TRect& clip) {
  const QFont& face = FontFor(font);
  painter_.save();
  painter_.setClipRect(clip.left, clip.top, clip.width, clip.height, Qt::IntersectClip);
  painter_.setFont(face);
  painter_.setPen(ToQColor(font.color));
  painter_.drawText(x, y + QFontMetrics(face).ascent(), QString::fromStdString(text));
  painter_.restore();
}

void TQtCanvas::PushClip(const TRect& r) {
  painter_.save();
  painter_.setClipRect(r.left, r.top, r.width, r.height, Qt::IntersectClip);
}

void TQtCanvas::PopClip() { painter_.restore(); }

}  // namespace vcl::qt
