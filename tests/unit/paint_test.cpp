// What the class layer paints, for every platform: the circles in their
// boxes, the panel's bevel, the label's text, and only the part of a surface
// that is being painted.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_support.h"

using namespace vcl;
using headless::TDrawn;
using headless::THeadlessCanvas;

namespace {

// Picks the drawing calls of one kind and keeps their order, so a test can check stacking or line
// order without naming the calls in between.
std::vector<TDrawn> Drawn(const std::vector<TDrawn>& all, std::string_view what) {
  std::vector<TDrawn> some;
  std::copy_if(all.begin(), all.end(), std::back_inserter(some), [&](const TDrawn& d) { return d.what == what; });
  return some;
}

// Paints Panel1 and its graphic controls straight onto a recording canvas, with no widget needed.
// The clip is in the panel's own pixels and stands for the part being repainted. The record is
// returned by value because the canvas ends with the call.
std::vector<TDrawn> PaintPanel(TForm1& form, const TRect& clip) {
  THeadlessCanvas canvas(clip);
  form.Panel1->PaintSurface(canvas);
  return canvas.drawn;
}

// Each box is 82 by 81, so the circle is 81 across and the spare column stays at the right instead
// of being shared between both sides. Shape4's box at 32, 73 gives the rectangle 32, 73, 81, 81.
TEST_F(FormTest, EachCircleIsDrawnAgainstItsBoxTopLeftWithThePenInside) {
  const std::vector<TDrawn> circles = Drawn(PaintPanel(*form, {0, 0, 345, 356}), "Ellipse");
  ASSERT_EQ(circles.size(), 4u);
  // In stacking order: Shape4, Shape1, Shape2, Shape3.
  const TShape* shapes[] = {form->Shape4, form->Shape1, form->Shape2, form->Shape3};
  // The record is in painting order, so comparing by index also checks that the shapes are painted
  // in the order in which the layout creates them.
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(shapes[i]->Name());
    EXPECT_EQ(circles[i].rect, (TRect{shapes[i]->Left(), shapes[i]->Top(), 81, 81}));
    EXPECT_EQ(circles[i].color, clWhite);
    EXPECT_EQ(circles[i].pen, (TPen{clBlack, 1}));
  }
}

// Each row reads the main window from a layout of its own.
using Painting = FormTest;

TEST_F(Painting, ThePanelsBevelIsRaisedLoweredOrNone) {
  const TColor light = clBtnHighlight, shadow = clBtnShadow;
  const struct {
    const char* bevel;
    // For a line the four numbers are the start and end points, not a position and size. The panel
    // is 345 by 356, so its last column is 344 and its last row 355: the right edge runs from 344,
    // 0 to 344, 355.
    std::vector<TDrawn> lines;  // top, left, bottom, right
  } cases[] = {
      {"bvRaised",
       {{"Line", {0, 0, 344, 0}, light},
        {"Line", {0, 0, 0, 355}, light},
        {"Line", {0, 355, 344, 355}, shadow},
        {"Line", {344, 0, 344, 355}, shadow}}},
      {"bvLowered",
       {{"Line", {0, 0, 344, 0}, shadow},
        {"Line", {0, 0, 0, 355}, shadow},
        {"Line", {0, 355, 344, 355}, light},
        {"Line", {344, 0, 344, 355}, light}}},
      {"bvNone", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bevel);
    // This replaces the fixture's form, so pointers to controls must be fetched through form again
    // afterwards.
    NewForm(EditedLayout("BevelOuter = bvRaised", std::string("BevelOuter = ") + c.bevel));
    const auto drawn = PaintPanel(*form, {0, 0, 345, 356});
    // Stops the test when nothing was drawn, as the next line reads the first entry.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0], (TDrawn{"FillRect", {0, 0, 345, 356}, clBtnFace})) << "the panel's colour first";
    // Whole lists are compared, which fixes the order of the edges and, for bvNone, demands that
    // no line is drawn at all.
    EXPECT_EQ(Drawn(drawn, "Line"), c.lines);
  }
}

// Text that fits starts at (226 - 126) / 2 = 50 when centred and at 100 when right-aligned. Text
// of 280 pixels starts left of the box, at -27 or -54: the alignment still holds and the clip cuts
// off what sticks out. Width goes by characters, not bytes: the Cyrillic caption has 18 characters
// but takes 32 bytes in UTF-8.
TEST_F(Painting, TheLabelsTextIsAlignedOnOneLineAndCutOffAtItsBox) {
  constexpr int w = headless::THeadlessBackend::kCharWidth;
  const std::string long_text(40, 'x');  // 280 pixels in a 226-pixel box
  const struct {
    const char* alignment;
    std::string caption;
    int x;
  } cases[] = {
      {"taCenter", "Левая рука - синее", (226 - 18 * w) / 2},
      {"taLeftJustify", "Левая рука - синее", 0},
      {"taRightJustify", "Левая рука - синее", 226 - 18 * w},
      {"taCenter", long_text, (226 - 40 * w) / 2},
      {"taRightJustify", long_text, 226 - 40 * w},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.alignment) + " " + c.caption);
    NewForm(EditedLayout("Alignment = taCenter", std::string("Alignment = ") + c.alignment));
    form->Label1->SetCaption(c.caption);
    THeadlessCanvas canvas({0, 0, 226, 23});
    form->Label1->Paint(canvas);
    ASSERT_EQ(canvas.drawn.size(), 2u) << "the background, then one line of text";
    EXPECT_EQ(canvas.drawn[0], (TDrawn{"FillRect", {0, 0, 226, 23}, clBtnFace}));
    const TDrawn& text = canvas.drawn[1];
    EXPECT_EQ(text.what, "TextAt");
    EXPECT_EQ(text.text, c.caption);
    EXPECT_EQ(text.rect.left, c.x);
    EXPECT_EQ(text.rect.top, 0);
    // The recorded position and text are those asked for, not what remains visible, so the cut has
    // to be checked through the clip.
    EXPECT_EQ(text.clip, (TRect{0, 0, 226, 23})) << "cut off at the label's box";
    EXPECT_EQ(text.color, clWindowText);
  }
}

// One measure of text for what is drawn and for labels that size
// themselves: caption and font in, the label's box out, and the part of it
// that its panel leaves to be seen.
TEST_F(Painting, ALabelThatSizesItselfTakesTheBoxOfItsTextInItsFont) {
  constexpr int w = headless::THeadlessBackend::kCharWidth;
  const struct {
    const char* what;
    const char* auto_size;  // the layout's AutoSize for Label2
    std::string caption;
    int font_height;
    TRect box;
    TRect visible;
  } cases[] = {
      {"its text, in its font", "True", "Левая рука", -15, {32, 40, 10 * w, 15}, {0, 0, 10 * w, 15}},
      {"a larger font", "True", "Левая рука", -30, {32, 40, 10 * w, 30}, {0, 0, 10 * w, 30}},
      {"no text: no width", "True", "", -15, {32, 40, 0, 15}, {0, 0, 0, 15}},
      {"not sizing itself: the designed box", "False", "Левая рука", -15, {32, 40, 94, 22}, {0, 0, 94, 22}},
      {"wider than its panel: seen only within it", "True", std::string(50, 'x'), -15, {32, 40, 50 * w, 15},
       {0, 0, 345 - 32, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // One Caption line becomes three property lines of the same object, indented to match. The
    // sizes are therefore worked out while the layout is read, not by a later change to the label.
    NewForm(EditedLayout("Caption = 'Левая рука'", "Caption = '" + c.caption + "'\n      AutoSize = " + c.auto_size +
                                                       "\n      Font.Height = " + std::to_string(c.font_height)));
    EXPECT_EQ(form->Label2->BoundsRect(), c.box);
    EXPECT_EQ(form->Label2->VisibleRect(), c.visible);
    THeadlessCanvas canvas({0, 0, form->Label2->Width(), form->Label2->Height()});
    form->Label2->Paint(canvas);
    const auto text = Drawn(canvas.drawn, "TextAt");
    // Holds for the empty caption too: a text call is recorded even when the text has no width.
    ASSERT_EQ(text.size(), 1u);
    EXPECT_EQ(text[0].rect.width, Backend().TextExtent(form->Label2->Font(), c.caption).width)
        << "drawn as it was measured";
  }
}

// A graphic control that paints far beyond its box, and keeps the part it
// was asked to paint.
class TSpill : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  std::string_view ClassName() const override { return "TSpill"; }
  void Paint(TCanvas& canvas) override {
    // Kept for the test to read after painting; the canvas is expected to give the clip in the
    // control's own pixels.
    asked = canvas.ClipRect();
    canvas.brush.color = clRed;
    // Far larger than the control on all sides, so that nothing but the canvas's clip can hold it
    // within its box.
    canvas.FillRect({-10, -10, 1000, 1000});
  }
  TRect asked;
};

// The control covers columns 100 to 119 and the painted part begins at 110, which leaves 110, 50,
// 10, 30 in the panel's pixels and 10, 0, 10, 30 in the control's own. The fill is recorded before
// clipping, moved by the control's corner: -10, -10 becomes 90, 40.
TEST_F(FormTest, AGraphicControlPaintsAtItsOwnOriginClippedToItsBox) {
  TSpill spill(nullptr);
  spill.SetParent(form->Panel1);
  spill.SetBounds({100, 50, 20, 30});
  // The part painted cuts off the control's left half.
  THeadlessCanvas canvas({110, 0, 235, 356});
  form->Panel1->PaintSurface(canvas);
  const auto at = std::find(canvas.drawn.begin(), canvas.drawn.end(), TDrawn{"Clip", {110, 50, 10, 30}});
  ASSERT_NE(at, canvas.drawn.end()) << "clipped to what the painted part leaves of its box";
  // The entries after the clip are read by index, so the record must hold at least the clip, the
  // fill and the unclip.
  ASSERT_GE(canvas.drawn.end() - at, 3);
  EXPECT_EQ(at[1], (TDrawn{"FillRect", {90, 40, 1000, 1000}, clRed})) << "its 0, 0 is its box's top left";
  EXPECT_EQ(at[2], TDrawn{"Unclip"});
  EXPECT_EQ(spill.asked, (TRect{10, 0, 10, 30})) << "the part to paint, in its own pixels";
  // The shapes' clips are given back as well: as many taken as returned.
  EXPECT_EQ(Drawn(canvas.drawn, "Clip").size(), Drawn(canvas.drawn, "Unclip").size());
}

TEST_F(FormTest, ASurfacePaintsOnlyTheGraphicControlsThatThePaintedPartTouches) {
  // Shape2's box, 32, 216, 82, 81, can serve as the clip because it is already in the panel's
  // pixels. It ends at row 297, above the captions at 311 and below Shape4, which ends at 154.
  const TRect part = form->Shape2->BoundsRect();
  const auto drawn = PaintPanel(*form, part);
  const auto circles = Drawn(drawn, "Ellipse");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0].rect.left, form->Shape2->Left());
  EXPECT_EQ(Drawn(drawn, "TextAt").size(), 0u) << "the captions lie elsewhere";
}

// The rows depend on each other: each move starts where the one before left the shape. The old and
// new boxes overlap, yet both are expected as separate entries, the old one first.
TEST_F(FormTest, AGraphicControlMovedHasWhereItWasAndWhereItIsPaintedAgain) {
  form->CreateWidgets(Backend());
  // The shape's repaints are recorded on the panel's widget, because the panel paints it. The
  // widgets must exist before this is read, and the reference stays on the live list, which is why
  // the loop clears it for each row.
  auto& invalidated = WidgetOf(*form->Panel1).invalidated;
  const TRect was = form->Shape1->BoundsRect();
  const TRect moved{was.left - 40, was.top + 10, was.width, was.height};
  const struct {
    const char* what;
    TRect to;
    std::vector<TRect> painted;
  } cases[] = {
      {"moved: where it was, then where it is", moved, {was, moved}},
      {"back: the same two, the other way", was, {moved, was}},
      {"to where it is: nothing", was, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    invalidated.clear();
    form->Shape1->SetBounds(c.to);
    EXPECT_EQ(invalidated, c.painted);
  }
}

TEST_F(FormTest, ADesktopColourChangePaintsEveryWindowAgainWholly) {
  form->CreateWidgets(Backend());
  form->SystemColorsChanged();
  // The shapes are left out because they have no widget of their own and are repainted with
  // Panel1. Memo1 is included although it is hidden.
  const TControl* windowed[] = {form.get(),    form->Memo1,   form->Label1,  form->Button1, form->Panel1,
                                form->Label2,  form->Label3,  form->Label4,  form->Label5,  form->Button2,
                                form->Button3};
  for (const TControl* c : windowed) {
    SCOPED_TRACE(c->Name());
    // Exactly one rectangle each, the control's full size from its own 0, 0, so a child's repaint
    // must not add a second entry to its parent.
    EXPECT_EQ(WidgetOf(*c).invalidated, (std::vector<TRect>{{0, 0, c->Width(), c->Height()}}));
  }
}

}  // namespace
