// The least Qt program that draws the same first frame as the program: the
// 505 x 427 window, the raised panel, the four captions and the four
// circles, the three buttons, in the same two faces, straight against the
// toolkit: no class layer, no layout, no icon, none of the program's
// settling of Qt.
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace {

QFont Face(const char* family, int pixels, bool bold) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

class Panel : public QWidget {
 public:
  explicit Panel(QWidget* parent) : QWidget(parent) { setGeometry(16, 37, 345, 356); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int r = width() - 1, b = height() - 1;
    p.fillRect(rect(), palette().window());
    p.setPen(Qt::white);
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(QColor(160, 160, 160));
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
    p.setFont(Face("Arial Black", 15, true));
    p.setPen(Qt::black);
    const struct { int x, y; const char* text; } captions[] = {
        {32, 40, "Левая рука"}, {208, 40, "Правая рука"}, {32, 311, "Левая нога"}, {208, 311, "Правая нога"}};
    for (const auto& c : captions) p.drawText(c.x, c.y + p.fontMetrics().ascent(), QString::fromUtf8(c.text));
    const int circles[][2] = {{32, 73}, {231, 68}, {32, 216}, {231, 216}};
    p.setBrush(Qt::white);
    for (const auto& c : circles) p.drawEllipse(c[0], c[1], 80, 80);
  }
};

QPushButton* NewButton(QWidget* parent, int x, int y, int w, int h, const char* text) {
  auto* b = new QPushButton(QString::fromUtf8(text), parent);
  b->setGeometry(x, y, w, h);
  b->setFont(Face("Tahoma", 11, false));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(505, 427);
  window.setWindowTitle(QString::fromUtf8("Цветолов"));
  new Panel(&window);
  NewButton(&window, 379, 59, 75, 40, "Старт");
  NewButton(&window, 379, 304, 75, 25, "С начала");
  NewButton(&window, 379, 348, 75, 25, "Выход");
  window.show();
  return app.exec();
}
