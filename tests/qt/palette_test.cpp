// The form in the desktop's colours, on the real backend and a real X
// server: the face and the text follow the palette that the platform gives,
// when the window is first shown and when the palette changes while it is
// up, as a desktop's theme changes it; the circles keep the game's own
// fill and outline. What is checked is what the X server shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <functional>
#include <thread>

#include "Unit1.h"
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
  // As the application's Run leaves it: the windows go while it is there.
  delete Form1;
  Form1 = nullptr;
}

}  // namespace
