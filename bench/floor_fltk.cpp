// The least FLTK program that draws the same first frame as the program:
// the 505 x 427 window, the raised panel, the four captions and the four
// circles, the three buttons, in the same two faces, straight against the
// toolkit: no class layer, no layout, no icon.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

namespace {

const Fl_Font kCaptionFace = FL_FREE_FONT, kButtonFace = FL_FREE_FONT + 1;

class Panel : public Fl_Widget {
 public:
  Panel() : Fl_Widget(16, 37, 345, 356) {}
  void draw() override {
    fl_rectf(x(), y(), w(), h(), fl_rgb_color(240, 240, 240));
    const int r = x() + w() - 1, b = y() + h() - 1;
    fl_color(FL_WHITE);
    fl_xyline(x(), y(), r);
    fl_yxline(x(), y(), b);
    fl_color(fl_rgb_color(160, 160, 160));
    fl_xyline(x(), b, r);
    fl_yxline(r, y(), b);
    fl_font(kCaptionFace, 15);
    fl_color(FL_BLACK);
    const struct { int x, y; const char* text; } captions[] = {
        {48, 77, "Левая рука"}, {224, 77, "Правая рука"}, {48, 348, "Левая нога"}, {224, 348, "Правая нога"}};
    for (const auto& c : captions) fl_draw(c.text, c.x, c.y + fl_height() - fl_descent());
    const int circles[][2] = {{48, 110}, {247, 105}, {48, 253}, {247, 253}};
    for (const auto& c : circles) {
      fl_color(FL_WHITE);
      fl_pie(c[0], c[1], 81, 81, 0, 360);
      fl_color(FL_BLACK);
      fl_arc(c[0], c[1], 81, 81, 0, 360);
    }
  }
};

Fl_Button* NewButton(int x, int y, int w, int h, const char* label) {
  auto* b = new Fl_Button(x, y, w, h, label);
  b->labelfont(kButtonFace);
  b->labelsize(11);
  return b;
}

}  // namespace

int main() {
  Fl::set_font(kCaptionFace, "BArial Black");
  Fl::set_font(kButtonFace, " Tahoma");
  Fl::scheme("gtk+");
  Fl::background(240, 240, 240);
  Fl_Double_Window window(505, 427, "Цветолов");
  new Panel;
  NewButton(379, 59, 75, 40, "Старт");
  NewButton(379, 304, 75, 25, "С начала");
  NewButton(379, 348, 75, 25, "Выход");
  window.end();
  window.show();
  return Fl::run();
}
