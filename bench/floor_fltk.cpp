// The least FLTK program of the same kind: a 505 x 427 window with one
// white, black-outlined circle where the left-hand circle stands.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

namespace {
class Circle : public Fl_Widget {
 public:
  Circle() : Fl_Widget(48, 110, 82, 81) {}
  void draw() override {
    fl_color(FL_WHITE);
    fl_pie(x(), y(), 81, 81, 0, 360);
    fl_color(FL_BLACK);
    fl_arc(x(), y(), 81, 81, 0, 360);
  }
};
}  // namespace

int main() {
  Fl_Double_Window window(505, 427, "Цветолов");
  new Circle;
  window.end();
  window.show();
  return Fl::run();
}
