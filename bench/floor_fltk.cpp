// The least FLTK program of the same kind: a 505 x 427 window with one
// white, black-outlined circle where the left-hand circle stands. Built with
// FLOOR_TEXT it also draws one line of text, so that the cost of the font
// machinery alone can be told apart from the program's own.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

namespace {
class Circle : public Fl_Widget {
 public:
  Circle() : Fl_Widget(0, 0, 505, 427) {}
  void draw() override {
    fl_color(FL_WHITE);
    fl_pie(48, 110, 81, 81, 0, 360);
    fl_color(FL_BLACK);
    fl_arc(48, 110, 81, 81, 0, 360);
#ifdef FLOOR_TEXT
    fl_font(FL_HELVETICA_BOLD, 16);
    fl_draw("Левая рука - красное", 72, 30);
#endif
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
