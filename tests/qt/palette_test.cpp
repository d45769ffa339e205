// The form in the desktop's colours, on the real backend and a real X
// server: the face and the text follow the palette that the platform gives,
// when the window is first shown and when the palette changes while it is
// up, as a desktop's theme changes it; the circles keep the game's own
// fill and outline. Each scheme that a desktop's portal can give is as
// readable on the screen as its mapping says: the captions on the face,
// and the focused button's frame on the button. What is checked is what
// the X server shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <algorithm>
#include <functional>
#include <thread>

#include "Unit1.h"
#include "qt/desktop_scheme.h"
#include "qt/qt_graphics.h"
#include "qt/qt_widget.h"

namespace {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    QApplication::processEvents();
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// What the window shows of a control's box, in the window's pixels.
QRect InWindow(const vcl::TControl& c) {
  QRect r(c.Left(), c.Top(), c.Width(), c.Height());
  for (const vcl::TControl* p = c.Parent(); p && p->Parent(); p = p->Parent()) r.translate(p->Left(), p->Top());
  return r;
}

bool Shows(const QImage& image, const QRect& box, const QColor& color) {
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (image.pixelColor(x, y) == color) return true;
  return false;
}

TEST(DesktopColours, TheFaceAndTheTextAreThePalettesAndTheCirclesTheGames) {
  vcl::Application->Initialize();
  vcl::Application->CreateForm(Form1);
  ASSERT_NE(Form1, nullptr) << "the form was not made";
  Form1->CreateWidgets(vcl::Application->Backend());
  QWidget& window = *vcl::qt::RawOf(*Form1->Widget());
  window.show();
  const auto shown = [&] { return QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage(); };

  const QPoint form_face(5, 5);
  const QRect panel = InWindow(*Form1->Panel1);
  const QPoint panel_face = panel.topLeft() + QPoint(5, panel.height() / 2);
  const QRect caption = InWindow(*Form1->Label2);
  const QRect circle = InWindow(*Form1->Shape4);
  const QPoint middle(circle.left() + circle.width() / 2, circle.top() + circle.height() / 2);
  const QPoint outline(circle.left(), middle.y());

  const struct {
    const char* what;
    QColor face, text;
  } desktops[] = {
      {"the palette Qt starts with", QApplication::palette().color(QPalette::Window),
       QApplication::palette().color(QPalette::WindowText)},
      {"a dark theme", QColor(40, 44, 52), QColor(230, 230, 230)},
      {"a high-contrast theme", Qt::black, Qt::yellow},
  };
  for (const auto& d : desktops) {
    SCOPED_TRACE(d.what);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, d.face);
    palette.setColor(QPalette::WindowText, d.text);
    QApplication::setPalette(palette);
    QImage image;
    EXPECT_TRUE(WaitFor([&] {
      image = shown();
      return image.pixelColor(form_face) == d.face && image.pixelColor(panel_face) == d.face &&
             Shows(image, caption, d.text);
    })) << "the form shows " << image.pixelColor(form_face).name().toStdString() << " and the panel "
        << image.pixelColor(panel_face).name().toStdString() << " for a face of " << d.face.name().toStdString()
        << ", or no caption in " << d.text.name().toStdString();
    EXPECT_EQ(image.pixelColor(middle), QColor(Qt::white)) << "a circle's fill is not the game's white";
    EXPECT_EQ(image.pixelColor(outline), QColor(Qt::black)) << "a circle's outline is not the game's black";
  }

  // The schemes of the desktops' own words, the focus on Start: the
  // window is made active, as no window manager does here.
  window.activateWindow();
  ASSERT_TRUE(WaitFor([&] { return window.isActiveWindow(); })) << "the window never became active";
  Form1->Button1->SetFocus();
  const QRect start = InWindow(*Form1->Button1);
  const auto rgb = [](const QColor& c) { return vcl::ColorRGB(c.red(), c.green(), c.blue()); };
  const auto kde = [](vcl::TColor face, vcl::TColor text) {
    return vcl::qt::TAppearance{.window = face, .window_text = text};
  };
  const struct {
    const char* what;
    vcl::qt::TAppearance said;
  } schemes[] = {
      {"GNOME's dark style", {.color_scheme = 1u}},
      {"GNOME's high contrast", {.high_contrast = true}},
      {"GNOME's high contrast, dark", {.color_scheme = 1u, .high_contrast = true}},
      {"Breeze Dark", {.window = vcl::ColorRGB(42, 46, 50), .window_text = vcl::ColorRGB(252, 252, 252),
                       .button = vcl::ColorRGB(49, 54, 59), .button_text = vcl::ColorRGB(252, 252, 252),
                       .selection = vcl::ColorRGB(61, 174, 233)}},
      {"a scheme that chose grey on grey", kde(vcl::ColorRGB(128, 128, 128), vcl::ColorRGB(144, 144, 144))},
  };
  for (const auto& d : schemes) {
    SCOPED_TRACE(d.what);
    const auto scheme = vcl::qt::SchemeOf(d.said);
    ASSERT_TRUE(scheme);
    vcl::qt::UseScheme(scheme);
    const QColor face = vcl::qt::ToQColor(vcl::clBtnFace), text = vcl::qt::ToQColor(vcl::clWindowText);
    // The frame's side at the button's middle height, which Fusion draws
    // smoothed over a pixel or two, against the button's middle.
    QImage image;
    double frame = 0;
    QColor button;
    const bool readable = WaitFor([&] {
      image = shown();
      if (image.pixelColor(form_face) != face || !Shows(image, caption, text)) return false;
      button = image.pixelColor(start.center());
      frame = 0;
      for (int i = 0; i < 3; ++i)
        for (const int x : {start.left() + i, start.right() - i})
          frame = std::max(frame, vcl::qt::ContrastRatio(rgb(image.pixelColor(x, start.center().y())), rgb(button)));
      return frame >= 3.0;
    });
    EXPECT_TRUE(readable) << "the form shows " << image.pixelColor(form_face).name().toStdString()
                          << " for a face of " << face.name().toStdString() << ", a caption in "
                          << text.name().toStdString() << (Shows(image, caption, text) ? "" : " not")
                          << ", and the focus frame only " << frame << " on the button "
                          << button.name().toStdString();
    EXPECT_GE(vcl::qt::ContrastRatio(rgb(text), rgb(face)), 4.5);
    EXPECT_EQ(image.pixelColor(middle), QColor(Qt::white)) << "a circle's fill is not the game's white";
  }
  vcl::qt::UseScheme(std::nullopt);
  EXPECT_TRUE(WaitFor([&] { return shown().pixelColor(form_face) == QColor(0xef, 0xef, 0xef); }))
      << "the toolkit's own palette did not come back where the desktop says nothing";
  // As the application's Run leaves it: the windows go while it is there.
  delete Form1;
  Form1 = nullptr;
}

}  // namespace
