// The class layer's widgets on FLTK 1.3 (X11, fonts through Xft/fontconfig):
// the native windows that the layer asks for, and a canvas over FLTK's
// drawing functions on which the layer paints everything it draws.
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Multiline_Output.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/Xft/Xft.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <clocale>
#include <cerrno>
#include <cstdarg>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"
#include "icon_image.h"
#include "x11_text.h"

namespace vcl {
namespace {

constexpr TColor kButtonFace = ColorRGB(240, 240, 240);
constexpr TColor kButtonHighlight = ColorRGB(255, 255, 255);
constexpr TColor kButtonShadow = ColorRGB(160, 160, 160);

Fl_Color ToFl(TColor c) {
  if (c == clBtnFace) c = kButtonFace;
  else if (c == clWindowText) c = clBlack;
  else if (c == clBtnHighlight) c = kButtonHighlight;
  else if (c == clBtnShadow) c = kButtonShadow;
  return fl_rgb_color(RedOf(c), GreenOf(c), BlueOf(c));
}

using FcPatternPtr = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

// A face to match: a family, in the weight and slant that FLTK asks for,
// in Xft's values, which are fontconfig's.
static_assert(XFT_WEIGHT_BOLD == FC_WEIGHT_BOLD && XFT_WEIGHT_MEDIUM == FC_WEIGHT_MEDIUM &&
              XFT_SLANT_ITALIC == FC_SLANT_ITALIC && XFT_SLANT_ROMAN == FC_SLANT_ROMAN);
FcPatternPtr FacePattern(const std::string& family, bool bold, bool italic) {
  FcPatternPtr pattern(FcPatternCreate(), FcPatternDestroy);
  if (!pattern || !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())) ||
      !FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM) ||
      !FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN))
    throw std::bad_alloc();
  return pattern;
}

// The installed family that draws a face. Every text of the program is
// Russian, so the face is asked for as one that covers Russian: for a
// family it does not have, fontconfig would prefer under a Chinese or
// Japanese locale a face without Cyrillic (Droid Sans Fallback), and as
// FLTK draws each string in one face, every letter would be a box.
std::string FamilyDrawing(const std::string& name, bool bold, bool italic) {
  const FcPatternPtr pattern = FacePattern(name, bold, italic);
  if (!FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ru")) ||
      !FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern))
    throw std::bad_alloc();
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  // The start-up made sure that fonts are there: no match means no memory.
  const FcPatternPtr match(FcFontMatch(nullptr, pattern.get(), &result), FcPatternDestroy);
  if (!match) throw std::bad_alloc();
  FcChar8* matched = nullptr;
  if (FcPatternGetString(match.get(), FC_FAMILY, 0, &matched) != FcResultMatch) return name;
  return reinterpret_cast<const char*>(matched);
}

// Opens a family at a size as FLTK opens it when it first draws with it, so
// that FLTK then finds it among Xft's open fonts, and only a failure here is
// one: FLTK would end the process, blaming fontconfig for what is most
// often a lack of memory. FLTK closes none of its fonts; this one stays
// open with them.
void OpenAsFltkWill(const std::string& family, bool bold, bool italic, int size) {
  const FcPatternPtr pattern = FacePattern(family, bold, italic);
  if (!FcPatternAddDouble(pattern.get(), XFT_PIXEL_SIZE, size) ||
      !FcPatternAddString(pattern.get(), XFT_ENCODING, reinterpret_cast<const FcChar8*>("iso10646-1")))
    throw std::bad_alloc();
  XftResult result = XftResultNoMatch;
  FcPattern* match = XftFontMatch(fl_display, fl_screen, pattern.get(), &result);
  if (!match) throw std::bad_alloc();
  FcChar8* file = nullptr;
  const std::string path =
      FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch ? reinterpret_cast<const char*>(file) : family;
  if (XftFontOpenPattern(fl_display, match)) return;  // the font owns the match now
  FcPatternDestroy(match);
  // The file is read whole: if memory for it is short, that is the reason.
  struct stat file_stat {};
  if (stat(path.c_str(), &file_stat) == 0 && file_stat.st_size > 0) {
    void* room = std::malloc(static_cast<std::size_t>(file_stat.st_size));
    if (!room) throw std::bad_alloc();
    std::free(room);
  }
  throw std::runtime_error("cannot load the font " + x11::Printable(path, 200) + ": the file is damaged or unreadable");
}

// FLTK numbers its fonts; each face and weight gets a number of its own the
// first time it is asked for, and FLTK the name of the family that draws it,
// led by its letter for the style. Each size is opened once.
Fl_Font FontFor(const TFont& font) {
  static std::map<std::string, std::pair<Fl_Font, std::string>> fonts;
  static std::set<std::pair<Fl_Font, int>> opened;
  const bool bold = font.Bold(), italic = font.style.italic;
  const std::string style = italic ? (bold ? "P" : "I") : (bold ? "B" : " ");
  auto found = fonts.find(style + font.name);
  if (found == fonts.end()) {
    const std::string drawn_by = style + FamilyDrawing(font.name, bold, italic);
    found = fonts.try_emplace(style + font.name, FL_FREE_FONT + static_cast<Fl_Font>(fonts.size()), drawn_by).first;
    Fl::set_font(found->second.first, found->second.second.c_str());  // FLTK keeps the pointer
  }
  const auto& [number, name] = found->second;
  if (!opened.contains({number, font.PixelHeight()})) {
    OpenAsFltkWill(name.substr(1), bold, italic, font.PixelHeight());
    opened.emplace(number, font.PixelHeight());
  }
  return number;
}

void ApplyFont(Fl_Widget& w, const TFont& font) {
  w.labelfont(FontFor(font));
  w.labelsize(font.PixelHeight());
  w.labelcolor(ToFl(font.color));
}

// FLTK places every widget relative to its window, not to its parent.
TRect WindowRect(const TControl& c) {
  TRect r = c.BoundsRect();
  for (const TControl* p = c.Parent(); p && p->Parent(); p = p->Parent()) {
    r.left += p->Left();
    r.top += p->Top();
  }
  return r;
}

void ApplyBounds(Fl_Widget& w, const TControl& c) {
  const TRect r = WindowRect(c);
  if (w.x() != r.left || w.y() != r.top || w.w() != r.width || w.h() != r.height)
    w.resize(r.left, r.top, r.width, r.height);
}

void ApplyVisible(Fl_Widget& w, const TControl& c) {
  if (c.Visible()) w.show();
  else w.hide();
}

// One line of text in a font, as the canvas draws it and as labels that
// size themselves are fitted to it.
TSize LineExtent(const TFont& font, const std::string& text) {
  fl_font(FontFor(font), font.PixelHeight());
  return {static_cast<int>(fl_width(text.c_str()) + .5), fl_height()};
}

// The toolkit's own messages, said as the program's, one a line.
void SayForTheToolkit(const char* format, va_list args) {
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  std::string line = text;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  std::fprintf(stderr, "tsvetolov: %s\n", line.c_str());
}

void ToolkitMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SayForTheToolkit(format, args);
  va_end(args);
}

// The toolkit gives up (it cannot open a single font, or the display went
// away): its message, and exit code 1, as for the program's own failures.
void ToolkitFailure(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SayForTheToolkit(format, args);
  va_end(args);
  std::exit(1);
}

// FLTK's drawing functions, in window pixels: the layer's canvas puts a
// surface, and a graphic control on it, at its place in the window.
class TFlCanvas : public TCanvas {
 public:
  TFlCanvas(int x, int y, const TRect& clip) : TCanvas(clip, x, y) { PushClip(clip.Moved(x, y)); }
  ~TFlCanvas() override { PopClip(); }

 protected:
  void DrawFillRect(const TRect& r) override { fl_rectf(r.left, r.top, r.width, r.height, ToFl(brush.color)); }

  void DrawEllipse(const TRect& r) override {
    fl_color(ToFl(brush.color));
    fl_pie(r.left, r.top, r.width, r.height, 0, 360);
    if (!UsePen()) return;
    fl_arc(r.left, r.top, r.width, r.height, 0, 360);
    fl_line_style(0);
  }

  void DrawRectangle(const TRect& r) override {
    DrawFillRect(r);
    if (!UsePen()) return;
    fl_rect(r.left, r.top, r.width, r.height);
    fl_line_style(0);
  }

  void DrawLine(int x1, int y1, int x2, int y2) override {
    fl_color(ToFl(pen.color));
    fl_line(x1, y1, x2, y2);
  }

  // Text as it is: no '@' symbols, no '&' accelerators.
  void DrawTextAt(int x, int y, const std::string& text, const TRect& clip) override {
    fl_font(FontFor(font), font.PixelHeight());
    fl_color(ToFl(font.color));
    PushClip(clip);
    fl_draw(text.c_str(), x, y + fl_height() - fl_descent());
    PopClip();
  }

  void PushClip(const TRect& r) override { fl_push_clip(r.left, r.top, r.width, r.height); }
  void PopClip() override { fl_pop_clip(); }

 private:
  bool UsePen() {
    if (pen.width <= 0) return false;
    fl_color(ToFl(pen.color));
    fl_line_style(FL_SOLID, pen.width);
    return true;
  }
};

// Marks the part of a surface that a graphic control on it changed.
constexpr uchar kSurfaceDamage = FL_DAMAGE_USER1;

// A window or group that the layer paints: all of it, or only the part that
// FLTK's damage asks for, and then its native children as their own damage
// asks. `x`, `y` is where its client area starts in its window.
template <class Base>
class TSurface : public Base {
 public:
  template <class... Args>
  TSurface(TWinControl& control, Args... args) : Base(args...), control_(control) {}

 protected:
  void DrawSurface(int x, int y) {
    const uchar damage = this->damage();
    const bool all = damage & ~(FL_DAMAGE_CHILD | kSurfaceDamage);
    int X = x, Y = y, W = this->w(), H = this->h();
    if (!all) fl_clip_box(x, y, W, H, X, Y, W, H);
    if (all || (damage & kSurfaceDamage)) {
      TFlCanvas canvas(x, y, {X - x, Y - y, W, H});
      control_.PaintSurface(canvas);
    }
    for (int i = 0; i < this->children(); ++i) {
      Fl_Widget& child = *this->child(i);
      const bool touched = TRect{child.x(), child.y(), child.w(), child.h()}.Intersects({X, Y, W, H});
      if (all || ((damage & kSurfaceDamage) && touched)) this->draw_child(child);
      else this->update_child(child);
    }
  }

  TWinControl& control_;
};

// What every widget of this backend is: a parent's widget is always one.
class TFlBase : public TWidget {
 public:
  virtual Fl_Widget* Raw() const = 0;
};

// Owns one FLTK widget inside its parent's group. The groups of this backend
// end() themselves when made, so no widget joins one unasked.
template <class W, class C>
class TFlWidget : public TFlBase {
 public:
  TFlWidget(C& control, W* widget, TWidget* parent) : control_(control), w_(widget) {
    w_->user_data(&control_);
    if (parent) {
      static_cast<Fl_Group*>(static_cast<TFlBase*>(parent)->Raw())->add(w_);
      ApplyBounds(*w_, control_);
      ApplyVisible(*w_, control_);
    }
  }
  ~TFlWidget() override {
    if (Fl_Group* p = w_->parent()) p->remove(w_);
    delete w_;
  }
  void BoundsChanged() override { ApplyBounds(*w_, control_); }
  void VisibleChanged() override { ApplyVisible(*w_, control_); }
  // Where a graphic control changed: damage only that part of the surface.
  void Invalidate(const TRect& part) override {
    const int x = w_->as_window() ? 0 : w_->x(), y = w_->as_window() ? 0 : w_->y();
    w_->damage(kSurfaceDamage, x + part.left, y + part.top, part.width, part.height);
  }
  void SetFocus() override { w_->take_focus(); }
  Fl_Widget* Raw() const override { return w_; }

 protected:
  C& control_;
  W* w_;
};

class TFormWindow : public TSurface<Fl_Double_Window> {
 public:
  // The window system picks the place; the size is the designed one.
  explicit TFormWindow(TForm& form) : TSurface(form, form.ClientWidth(), form.ClientHeight()), form_(form) {
    end();
    resizable(nullptr);  // controls stay where they are when the window is resized
    if (form.Sizeable()) size_range(1, 1);
    else size_range(w(), h(), w(), h());
    if (form.BorderStyle() == bsNone) border(0);
    callback(OnClose, &form_);
    xclass("tsvetolov");  // how desktops match the window to its entry
    SetIcons();
  }

  int handle(int event) override {
    switch (event) {
      case FL_KEYBOARD:
      case FL_KEYUP: {
        const TDialogKey key = DialogKey(Fl::event_key());
        if (key == TDialogKey::Other) break;
        // The form's rule is the only one for these keys: FLTK's own
        // navigation never sees them.
        const int state = Fl::event_state();
        const TShiftState shift{(state & FL_SHIFT) != 0, (state & FL_CTRL) != 0, (state & (FL_ALT | FL_META)) != 0};
        return (event == FL_KEYBOARD ? form_.KeyDown(key, shift) : form_.KeyUp(key)) ? 1 : 0;
      }
      case FL_FOCUS:
        // The window has the keyboard: the form gives it to its control.
        form_.RestoreFocus();
        return 1;
      default:
        break;
    }
    return Fl_Double_Window::handle(event);
  }

  void draw() override { DrawSurface(0, 0); }

  void show() override {
    Fl_Double_Window::show();
    SetLegacyTitle();
  }

  // FLTK writes the legacy WM_NAME and WM_ICON_NAME as Latin-1 STRINGs that
  // hold UTF-8 bytes, which older window managers show garbled; write them
  // again in COMPOUND_TEXT. _NET_WM_NAME stays FLTK's UTF-8.
  void SetLegacyTitle() {
    if (!shown()) return;
    std::string text = x11::CompoundText(label() ? label() : "");
    XTextProperty title{};
    title.value = reinterpret_cast<unsigned char*>(text.data());
    title.encoding = XInternAtom(fl_display, "COMPOUND_TEXT", False);
    title.format = 8;
    title.nitems = text.size();
    XSetWMName(fl_display, fl_xid(this), &title);
    XSetWMIconName(fl_display, fl_xid(this), &title);
  }

 private:
  static TDialogKey DialogKey(int key) {
    switch (key) {
      case FL_Tab: return TDialogKey::Tab;
      case FL_Enter: case FL_KP_Enter: return TDialogKey::Enter;
      case ' ': return TDialogKey::Space;
      case FL_Left: return TDialogKey::Left;
      case FL_Right: return TDialogKey::Right;
      case FL_Up: return TDialogKey::Up;
      case FL_Down: return TDialogKey::Down;
      default: return TDialogKey::Other;
    }
  }

  // The task switcher and the title bar show the application's icon; the
  // window keeps copies of the images.
  void SetIcons() {
    const TIconImage small = AppIcon32(), large = AppIcon64();
    const Fl_RGB_Image small_image(small.rgba, small.width, small.height, 4);
    const Fl_RGB_Image large_image(large.rgba, large.width, large.height, 4);
    const Fl_RGB_Image* images[] = {&small_image, &large_image};
    icons(images, 2);
  }

  static void OnClose(Fl_Widget*, void* form) {
    // FLTK closes a window on Escape too; only a close request closes ours.
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    Application->Dispatch([form] { static_cast<TForm*>(form)->Close(); });
  }

  TForm& form_;
};

class TFormWidget : public TFlWidget<TFormWindow, TForm> {
 public:
  explicit TFormWidget(TForm& form) : TFlWidget(form, new TFormWindow(form), nullptr) {
    w_->copy_label(control_.Caption().c_str());
  }

  void CaptionChanged() override {
    w_->copy_label(control_.Caption().c_str());
    w_->SetLegacyTitle();
  }
  void BoundsChanged() override { w_->size(control_.ClientWidth(), control_.ClientHeight()); }
  void VisibleChanged() override { w_->hide(); }
};

// Text that the layer paints on a widget of its own. FLTK clips a widget
// to nothing but the window, so the label keeps within its parents itself.
class TLabelBox : public Fl_Widget {
 public:
  explicit TLabelBox(TLabel& label) : Fl_Widget(0, 0, 0, 0), label_(label) {}

  void draw() override {
    TFlCanvas canvas(x(), y(), label_.VisibleRect());
    label_.Paint(canvas);
  }

 private:
  TLabel& label_;
};

class TLabelWidget : public TFlWidget<TLabelBox, TLabel> {
 public:
  TLabelWidget(TLabel& label, TWidget& parent) : TFlWidget(label, new TLabelBox(label), &parent) {}

  void CaptionChanged() override { w_->redraw(); }
};

// A push button drawn as FLTK's own are, without asking the toolkit for its
// options (as FLTK's buttons and dialogs do): the first such question makes
// FLTK read its settings files, and write them. It tells the layer's button
// what the mouse and the focus do, and shows the button as the layer says.
class TPushButton : public Fl_Widget {
 public:
  explicit TPushButton(TButton& button) : Fl_Widget(0, 0, 0, 0), button_(button) { box(FL_UP_BOX); }

  // While held down, plainly pressed: sunk, darker, its caption a pixel
  // down and to the right, as native push buttons show it.
  void draw() override {
    if (button_.Down()) {
      draw_box(fl_down(box()), fl_darker(color()));
      draw_label(x() + 1, y() + 1, w(), h());
    } else {
      draw_box(box(), color());
      draw_label();
    }
    if (Fl::focus() != this) return;
    // A dotted frame inside the box marks the focus.
    fl_color(fl_contrast(FL_BLACK, color()));
    fl_line_style(FL_DOT);
    fl_rect(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()) - 1,
            h() - Fl::box_dh(box()) - 1);
    fl_line_style(FL_SOLID);
  }

  int handle(int event) override {
    const bool inside = Fl::event_inside(this) != 0;
    switch (event) {
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      case FL_PUSH:
        return button_.MouseDown(EventMouseButton(), inside) ? 1 : 0;
      case FL_DRAG:
        button_.MouseMove(inside);
        return 1;
      case FL_RELEASE:
        button_.MouseUp(EventMouseButton(), inside);
        return 1;
      // FLTK tells only the widget of the focus; the focus frame shows it.
      case FL_FOCUS:
        button_.FocusEntered();
        redraw();
        return 1;
      case FL_UNFOCUS:
        button_.FocusLeft();
        redraw();
        return 1;
      default:
        return 0;
    }
  }

 private:
  // The mouse button of the event, in the layer's terms.
  static TMouseButton EventMouseButton() {
    switch (Fl::event_button()) {
      case FL_LEFT_MOUSE: return TMouseButton::Primary;
      case FL_MIDDLE_MOUSE: return TMouseButton::Middle;
      case FL_RIGHT_MOUSE: return TMouseButton::Secondary;
      default: return TMouseButton::Other;
    }
  }

  TButton& button_;
};

class TButtonWidget : public TFlWidget<TPushButton, TButton> {
 public:
  TButtonWidget(TButton& button, TWidget& parent) : TFlWidget(button, new TPushButton(button), &parent) {
    w_->copy_label(control_.Caption().c_str());
    ApplyFont(*w_, control_.Font());
    if (!control_.TabStop()) w_->clear_visible_focus();
  }

  void CaptionChanged() override {
    w_->copy_label(control_.Caption().c_str());
    w_->redraw();
  }
  void DownChanged() override { w_->redraw(); }
};

// A message with an OK button, made of this backend's own widgets (FLTK's
// message boxes would read the toolkit's settings files). The button is
// the layer's, given by the caller so that it outlives the window's widgets.
class TMessageWindow : public Fl_Double_Window {
 public:
  TMessageWindow(const std::string& title, const std::string& text, TButton& ok)
      : Fl_Double_Window(0, 0), text_(text), ok_button_(ok) {
    end();
    fl_font(FontFor(kFont), kFont.PixelHeight());
    int text_width = 0, text_height = 0;
    fl_measure(text_.c_str(), text_width, text_height, 0);
    size(std::max(text_width, 200) + 40, text_height + 80);
    copy_label(title.c_str());
    ok_button_.SetOnClick([this](TObject*) { hide(); });
    ok_ = new TPushButton(ok_button_);
    ok_->copy_label("OK");
    ok_->resize(w() - 95, h() - 40, 75, 25);
    add(ok_);
    set_modal();
  }

  void draw() override {
    Fl_Double_Window::draw();
    fl_font(FontFor(kFont), kFont.PixelHeight());
    fl_color(FL_BLACK);
    fl_draw(text_.c_str(), 20, 20, w() - 40, h() - 70, FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE, nullptr, 0);
  }

  // Enter and Escape close it at once; Space presses OK when let go, as it
  // presses the form's buttons. The button has no widget of the layer's to
  // be told of its look, so it is shown again whenever that changes.
  int handle(int event) override {
    const bool down = ok_button_.Down();
    int used = 0;
    const int key = Fl::event_key();
    if (event == FL_KEYBOARD && (key == FL_Enter || key == FL_KP_Enter || key == FL_Escape)) {
      hide();
      used = 1;
    } else if (key == ' ' && (event == FL_KEYBOARD || event == FL_KEYUP)) {
      if (event == FL_KEYBOARD) ok_button_.KeyDown();
      else ok_button_.KeyUp();
      used = 1;
    } else {
      used = Fl_Double_Window::handle(event);
    }
    if (ok_button_.Down() != down) ok_->redraw();
    return used;
  }

  void Run() {
    show();
    ok_->take_focus();
    while (shown()) Fl::wait();
  }

 private:
  static inline const TFont kFont{};
  std::string text_;
  TButton& ok_button_;
  TPushButton* ok_ = nullptr;
};

class TMemoWidget : public TFlWidget<Fl_Multiline_Output, TMemo> {
 public:
  TMemoWidget(TMemo& memo, TWidget& parent) : TFlWidget(memo, new Fl_Multiline_Output(0, 0, 0, 0), &parent) {
    w_->value(control_.Lines().Joined("\n").c_str());
    w_->textfont(FontFor(control_.Font()));
    w_->textsize(control_.Font().PixelHeight());
  }
};

// A panel: a group that the layer paints, holding its controls.
class TPanelGroup : public TSurface<Fl_Group> {
 public:
  explicit TPanelGroup(TPanel& panel) : TSurface(panel, 0, 0, 0, 0) {
    end();
    resizable(nullptr);
  }

  void draw() override { DrawSurface(x(), y()); }
};

class TPanelWidget : public TFlWidget<TPanelGroup, TPanel> {
 public:
  TPanelWidget(TPanel& panel, TWidget& parent) : TFlWidget(panel, new TPanelGroup(panel), &parent) {}
};

class TFltkBackend : public TBackend {
 public:
  void Initialize() override {
    GuardProcess();
    Fl::warning = ToolkitMessage;
    Fl::error = ToolkitMessage;
    Fl::fatal = ToolkitFailure;
    // What fl_open_display() does, but with the program's own message where
    // it would end the process with the toolkit's bare one.
    std::setlocale(LC_CTYPE, "");
    XSetLocaleModifiers("");
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
      const char* name = std::getenv("DISPLAY");
      throw std::runtime_error(name && *name ? "cannot open the display " + x11::Printable(name)
                                             : "no display to show the window on: DISPLAY is not set");
    }
    XSetErrorHandler(ReportXError);
    XSetIOErrorHandler(DisplayLost);
    // A held key then repeats as key presses alone. Without this the server
    // sends a release before each repeat, which FLTK can take for the key
    // being let go when the two arrive apart, as they do on a busy machine:
    // a held Space would press a button over and over.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    fl_open_display(display);
    // Without a single font FLTK would end the process at the first text.
    if (!FcInit() || !FcConfigGetFonts(nullptr, FcSetSystem) || FcConfigGetFonts(nullptr, FcSetSystem)->nfont == 0)
      throw std::runtime_error("no fonts to draw the window's text with: fontconfig finds none "
                               "(the package fonts-dejavu-core has them)");
    Fl::scheme("gtk+");
    Fl::background(RedOf(kButtonFace), GreenOf(kButtonFace), BlueOf(kButtonFace));
  }

  std::unique_ptr<TWidget> CreateFormWidget(TForm& form) override { return std::make_unique<TFormWidget>(form); }
  std::unique_ptr<TWidget> CreateLabelWidget(TLabel& label, TWidget& parent) override {
    return std::make_unique<TLabelWidget>(label, parent);
  }
  std::unique_ptr<TWidget> CreateButtonWidget(TButton& button, TWidget& parent) override {
    return std::make_unique<TButtonWidget>(button, parent);
  }
  std::unique_ptr<TWidget> CreateMemoWidget(TMemo& memo, TWidget& parent) override {
    return std::make_unique<TMemoWidget>(memo, parent);
  }
  std::unique_ptr<TWidget> CreatePanelWidget(TPanel& panel, TWidget& parent) override {
    return std::make_unique<TPanelWidget>(panel, parent);
  }

  void Run(TForm& main_form) override {
    static_cast<TFormWidget*>(main_form.Widget())->Raw()->show();
    main_form.RestoreFocus();
    Fl::run();
  }

  void Quit() override {
    while (Fl_Window* w = Fl::first_window()) w->hide();
  }

  void ShowMessage(const std::string& title, const std::string& text) override {
    TButton ok(nullptr);
    TMessageWindow(title, text, ok).Run();
  }

  void ReportStartupError(const std::string& text) override { std::fprintf(stderr, "tsvetolov: %s\n", text.c_str()); }

  // The desktop's setting first (Xft.dpi among the X resources, as GTK and
  // Qt read it), then the X screen's own density: the logical one that the
  // user may set, never a monitor's physical size (a television's would
  // shrink the window to nothing).
  int ScreenDpi() override {
    if (const char* resources = XResourceManagerString(fl_display))
      if (const auto dpi = x11::XftDpi(resources)) return *dpi;
    const int s = fl_screen;
    return x11::ScreenDpi(DisplayWidth(fl_display, s), DisplayWidthMM(fl_display, s), DisplayHeight(fl_display, s),
                          DisplayHeightMM(fl_display, s))
        .value_or(96);
  }

  std::uint32_t ClockReading() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto ns = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
    return static_cast<std::uint32_t>(ns);
  }

  TSize TextExtent(const TFont& font, const std::string& text) override { return LineExtent(font, text); }

 private:
  // What the process was started with must not break it before its window
  // is up.
  static void GuardProcess() {
    // A closed standard descriptor would be taken by the next file opened,
    // the X connection among them, and messages meant for stderr would go
    // into the protocol.
    for (int fd = 0; fd <= 2; ++fd)
      if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // A message to a stderr whose reader has gone must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    // Fontconfig parses its configuration recursively; on a small stack it
    // would overflow. The soft limit goes up as far as the hard one allows.
    constexpr rlim_t kWanted = 8u << 20, kNeeded = 256u << 10;
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) != 0 || stack.rlim_cur >= kWanted) return;
    stack.rlim_cur = std::min(kWanted, stack.rlim_max);
    setrlimit(RLIMIT_STACK, &stack);
    if (stack.rlim_cur < kNeeded)
      throw std::runtime_error("a stack of " + std::to_string(stack.rlim_cur >> 10) + " KB is too small to start in; " +
                               "it needs " + std::to_string(kNeeded >> 10) + " KB (ulimit -s)");
  }

  // An X error is reported and the program goes on, as FLTK's own handler
  // does; Xlib's default would end the process.
  static int ReportXError(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "tsvetolov: X error: %s\n", text);
    return 0;
  }

  // The connection to the X server broke: the server ended, or it dropped
  // the program. The window is gone and the program keeps no data, so it
  // ends at once, without running what exit would, which would only talk
  // to the display again.
  [[noreturn]] static int DisplayLost(Display* display) {
    std::fprintf(stderr, "tsvetolov: the display %s went away\n", x11::Printable(DisplayString(display)).c_str());
    std::_Exit(1);
  }
};

}  // namespace

TBackend& PlatformBackend() {
  static TFltkBackend backend;
  return backend;
}

}  // namespace vcl
