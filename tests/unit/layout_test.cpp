// The layout reader: the real layout gives the designed window; broken
// layouts give an error naming the line and the fault; density scaling.
#include <gtest/gtest.h>

#include <climits>

#include "test_support.h"

using namespace vcl;

namespace {

// FormTest builds the form from the embedded layout at 96 dots per inch, the density it was
// designed at, so lengths scale by 96/96 and the numbers here are the layout's own. A different
// default density in the fixture would change the client size and the font height below.
TEST_F(FormTest, WindowHasItsDesignedProperties) {
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption(), "Цветолов");
  EXPECT_EQ(form->ClientWidth(), 505);
  EXPECT_EQ(form->ClientHeight(), 427);
  EXPECT_EQ(form->Color(), clBtnFace);
  // Compares the whole font at once: name, height, character set, colour and, as the empty braces,
  // no style set.
  EXPECT_EQ(form->Font(), (TFont{"Tahoma", -11, kDefaultCharset, clWindowText, {}}));
  EXPECT_EQ(form->Position(), poDefaultPosOnly);
  EXPECT_EQ(form->BorderStyle(), bsSizeable);
  EXPECT_TRUE(form->Sizeable());
  EXPECT_EQ(form->BorderIcons(), (TBorderIcons{true, true, true}));
  EXPECT_EQ(form->PixelsPerInch(), 96);
  EXPECT_EQ(form->TextHeight(), 13);
}

// One expected control. A row's place in the table matters as much as its fields, because the test
// pairs row i with the i-th component the form created.
struct ControlRow {
  const char* name;
  std::string_view class_name;
  const char* parent;
  // Left, top, width and height, in that order: Label1's 226 is its Width, not its right edge.
  TRect bounds;
  const char* caption;
};

// The four captions size themselves: on the headless backend, 7 pixels a
// character and the font's 15 pixels high.
constexpr ControlRow kControls[] = {
    {"Label1", TLabel::kClassName, "Form1", {72, 8, 226, 23}, ""},
    {"Memo1", TMemo::kClassName, "Form1", {363, 110, 134, 151}, ""},
    {"Button1", TButton::kClassName, "Form1", {379, 59, 75, 40}, "Старт"},
    {"Panel1", TPanel::kClassName, "Form1", {16, 37, 345, 356}, ""},
    {"Label2", TLabel::kClassName, "Panel1", {32, 40, 70, 15}, "Левая рука"},
    {"Label3", TLabel::kClassName, "Panel1", {208, 40, 77, 15}, "Правая рука"},
    {"Label4", TLabel::kClassName, "Panel1", {32, 311, 70, 15}, "Левая нога"},
    {"Label5", TLabel::kClassName, "Panel1", {208, 311, 77, 15}, "Правая нога"},
    {"Shape4", TShape::kClassName, "Panel1", {32, 73, 82, 81}, ""},
    {"Shape1", TShape::kClassName, "Panel1", {231, 68, 82, 81}, ""},
    {"Shape2", TShape::kClassName, "Panel1", {32, 216, 82, 81}, ""},
    {"Shape3", TShape::kClassName, "Panel1", {231, 216, 82, 81}, ""},
    {"Button2", TButton::kClassName, "Form1", {379, 348, 75, 25}, "Выход"},
    {"Button3", TButton::kClassName, "Form1", {379, 304, 75, 25}, "С начала"},
};

// Walks the form's flat component list, in which the panel's children follow the panel itself, so
// the parent is checked by name for each row. Moving an object within the layout means moving its
// row in kControls too.
TEST_F(FormTest, ControlsAreCreatedInLayoutOrderWithTheirDesignedValues) {
  const auto& components = form->Components();
  // Must stop the test on a mismatch, since the loop runs over the components and would otherwise
  // read past the end of kControls.
  ASSERT_EQ(components.size(), std::size(kControls));
  for (std::size_t i = 0; i < components.size(); ++i) {
    const ControlRow& row = kControls[i];
    SCOPED_TRACE(row.name);
    const auto* c = dynamic_cast<const TControl*>(components[i]);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Name(), row.name);
    EXPECT_EQ(c->ClassName(), row.class_name);
    EXPECT_EQ(c->Parent()->Name(), row.parent);
    EXPECT_EQ(c->BoundsRect(), row.bounds);
    EXPECT_EQ(c->Caption(), row.caption);
    // The memo is the one hidden control: it carries the list of moves and is not shown to the
    // player.
    EXPECT_EQ(c->Visible(), c != form->Memo1);
  }
  // The tab order counts among the form's own children, so the hidden memo still takes place 0 and
  // the panel takes place 2 although it is no tab stop.
  EXPECT_EQ(form->Memo1->TabOrder(), 0);
  EXPECT_EQ(form->Button1->TabOrder(), 1);
  EXPECT_EQ(form->Panel1->TabOrder(), 2);
  EXPECT_FALSE(form->Panel1->TabStop());
  EXPECT_EQ(form->Button2->TabOrder(), 3);
  EXPECT_EQ(form->Button3->TabOrder(), 4);
}

// Fonts reach a control in two ways: Label1 and Panel1 have ones that differ from the form's,
// while the four captions take the panel's and the buttons take the form's. Changing the panel's
// font in the layout therefore changes the captions as well.
TEST_F(FormTest, FontsBevelAndAlignmentAreThoseOfTheLayout) {
  const TFont arial_black_16{"Arial Black", -16, kRussianCharset, clWindowText, {}};
  const TFont arial_black_15{"Arial Black", -15, kRussianCharset, clWindowText, {}};
  EXPECT_EQ(form->Label1->Font(), arial_black_16);
  EXPECT_EQ(form->Label1->Alignment(), taCenter);
  // Label1 keeps its designed 226 x 23 box although its caption starts empty; the captions below
  // take their size from their text instead.
  EXPECT_FALSE(form->Label1->AutoSize());
  EXPECT_TRUE(form->Label1->AnnounceChanges()) << "the move text is announced";
  EXPECT_EQ(form->Panel1->Font(), arial_black_15);
  for (const TLabel* caption : {form->Label2, form->Label3, form->Label4, form->Label5}) {
    EXPECT_TRUE(caption->ParentFont()) << caption->Name();
    EXPECT_EQ(caption->Font(), arial_black_15) << caption->Name();
    EXPECT_TRUE(caption->AutoSize()) << caption->Name();
    EXPECT_FALSE(caption->AnnounceChanges()) << caption->Name();
  }
  for (const TButton* b : {form->Button1, form->Button2, form->Button3})
    EXPECT_EQ(&b->Font(), &form->Font()) << b->Name();
  EXPECT_EQ(form->Panel1->BevelOuter(), bvRaised);
  EXPECT_EQ(form->Panel1->BevelInner(), bvNone);
  EXPECT_EQ(form->Panel1->BevelWidth(), 1);
  EXPECT_EQ(form->Panel1->Color(), clBtnFace);
  // Shows only that some handler is attached to each button; which one it runs is left to the
  // tests that click.
  EXPECT_TRUE(form->Button1->HasOnClick());
  EXPECT_TRUE(form->Button2->HasOnClick());
  EXPECT_TRUE(form->Button3->HasOnClick());
}

// A layout the reader must refuse, with the complete message it must give, line number included.
// Adding or removing a line in the real layout shifts the numbers of the rows edited below that
// point.
struct Broken {
  const char* fault;
  std::string layout;
  const char* error;
};

std::vector<Broken> BrokenLayouts() {
  return {
      {"unknown class", EditedLayout("object Memo1: TMemo", "object Memo1: TEdit"),
       "layout line 33: unknown class TEdit of Memo1"},
      {"unknown property", EditedLayout("    Alignment = taCenter", "    Align = taCenter"),
       "layout line 23: Label1 (TLabel) has no property Align"},
      {"property of another class", EditedLayout("      Shape = stCircle\n    end\n    object Shape1",
                                                 "      Caption = 'x'\n    end\n    object Shape1"),
       "layout line 117: Shape4 (TShape) has no property Caption"},
      {"bad enumeration value", EditedLayout("Alignment = taCenter", "Alignment = taMiddle"),
       "layout line 23: Label1.Alignment: unknown value 'taMiddle'"},
      {"string for an integer", EditedLayout("    Width = 226", "    Width = '226'"),
       "layout line 21: Label1.Width: expected an integer"},
      {"negative size", EditedLayout("    Width = 226", "    Width = -226"),
       "layout line 21: Label1.Width: must not be negative"},
      {"unknown colour", EditedLayout("  Color = clBtnFace\n  Font", "  Color = clPink\n  Font"),
       "layout line 7: Form1.Color: unknown colour 'clPink'"},
      {"unknown handler", EditedLayout("OnClick = Button1Click", "OnClick = Button9Click"),
       "layout line 65: Button1.OnClick: TForm1 has no method Button9Click"},
      {"handler nobody calls", EditedLayout("    OnClick = Button3Click\n", ""),
       "layout line 1: no event of the layout calls TForm1.Button3Click"},
      {"missing control", EditedLayout("    object Shape3: TShape", "    object Shape5: TShape"),
       "layout line 1: TForm1 needs Shape3 (TShape), which the layout lacks"},
      {"control of the wrong class", EditedLayout("object Label2: TLabel", "object Label2: TButton"),
       "layout line 84: Label2 is a TButton, but TForm1 needs a TLabel"},
      {"duplicate name", EditedLayout("object Label5: TLabel", "object Label4: TLabel"),
       "layout line 105: a second object named Label4"},
      {"child of a label", EditedLayout("    AnnounceChanges = True\n  end\n  object Memo1",
                                        "    AnnounceChanges = True\n    object X: TShape\n    end\n  end\n  object Memo1"),
       "layout line 32: Label1 (TLabel) cannot hold controls"},
      {"list item not a string", EditedLayout("'Левая рука - синее'", "42"),
       "layout line 40: Memo1.Lines.Strings: every item of the list must be a string"},
      {"another form", EditedLayout("object Form1: TForm1", "object Form2: TForm2"),
       "layout line 1: the layout describes a TForm2, not a TForm1"},
      {"zero density", EditedLayout("PixelsPerInch = 96", "PixelsPerInch = 0"),
       "layout line 16: Form1.PixelsPerInch: must be positive"},
      {"unterminated object", EditedLayout("    Caption = 'С начала'\n    TabOrder = 4\n    OnClick = Button3Click\n  end\nend\n",
                                           "    Caption = 'С начала'\n    TabOrder = 4\n    OnClick = Button3Click\n  end\n"),
       "layout line 1: object Form1 is not closed by 'end'"},
      {"unterminated string", EditedLayout("'Старт'", "'Старт"), "layout line 63: unterminated string"},
      {"missing equals sign", EditedLayout("TabOrder = 1", "TabOrder 1"), "layout line 64: expected '=' after TabOrder"},
      {"text after the end", std::string(Unit1Layout()) + "end\n", "layout line 160: unexpected 'end' after the last 'end'"},
      {"empty", "", "layout line 1: expected 'object' at the start of the layout"},
      {"stray character", "object Form1: TForm1\n  Left = 0;\nend\n", "layout line 2: unexpected character ';'"},
      {"number too large", "object Form1: TForm1\n  Left = 99999999999\nend\n", "layout line 2: number out of range"},
      {"invalid UTF-8", "object Form1: TForm1\n  Caption = '\xD0'\nend\n", "layout line 2: string is not valid UTF-8"},
      {"set item twice", EditedLayout("[biSystemMenu, biMinimize, biMaximize]", "[biMinimize, biMinimize]"),
       "layout line 14: Form1.BorderIcons: 'biMinimize' given twice"},
      {"too deep", "object Form1: TForm1\n" + [] {
         std::string s;
         for (int i = 0; i < 20; ++i) s += "object P" + std::to_string(i) + ": TPanel\n";
         return s;
       }(), "layout line 17: objects nested deeper than 16"},
      {"too large", "object Form1: TForm1\n" + std::string(70000, ' ') + "end\n",
       "layout line 1: layout is larger than 65536 bytes"},
  };
}

using LayoutReader = HeadlessTest;

// The fault has to surface as an exception from the form's constructor. A row that is read without
// error is recorded as a failure and the loop goes on, so one run reports every bad row.
TEST_F(LayoutReader, ABrokenLayoutNamesTheLineAndTheFault) {
  for (const Broken& b : BrokenLayouts()) {
    SCOPED_TRACE(b.fault);
    try {
      TForm1 form(nullptr, b.layout);
      ADD_FAILURE() << "read without error";
    } catch (const ELayoutError& e) {
      // Made a std::string so that the texts are compared; two character pointers would be
      // compared by address.
      EXPECT_EQ(std::string(e.what()), b.error);
    }
  }
}

// What one density must give. Values are design lengths times dpi / 96, rounded to the nearest,
// with halves away from zero: at 144 the client width is 505 * 1.5 = 757.5, so 758, and the window
// font is -11 * 1.5 = -16.5, so -17.
struct Scaled {
  int dpi;
  int client_width, client_height;
  TRect label1, shape4, shape1;
  int window_font, label1_font, panel_font;
  int line;  // the circles' outline and the panel's bevel, one pixel wide at design
};

// Each of left, top, width and height scales on its own, so the circles,
// of one size at design time, stay of one size, and are painted so. Lines
// scale as lengths do, and never vanish.
constexpr Scaled kScaled[] = {
    {96, 505, 427, {72, 8, 226, 23}, {32, 73, 82, 81}, {231, 68, 82, 81}, -11, -16, -15, 1},
    {120, 631, 534, {90, 10, 283, 29}, {40, 91, 103, 101}, {289, 85, 103, 101}, -14, -20, -19, 1},
    {144, 758, 641, {108, 12, 339, 35}, {48, 110, 123, 122}, {347, 102, 123, 122}, -17, -24, -23, 2},
    {192, 1010, 854, {144, 16, 452, 46}, {64, 146, 164, 162}, {462, 136, 164, 162}, -22, -32, -30, 2},
    {24, 126, 107, {18, 2, 57, 6}, {8, 18, 21, 20}, {58, 17, 21, 20}, -3, -4, -4, 1},
};

// The density has to be set before the form is built, because the constructor does the scaling.
// Each form is destroyed at the end of its row, before the next FreshBackend replaces the backend.
TEST_F(LayoutReader, ScalesTheWholeLayoutOnceToTheScreenDensity) {
  for (const Scaled& s : kScaled) {
    SCOPED_TRACE(s.dpi);
    FreshBackend().dpi = s.dpi;
    TForm1 form(nullptr);
    EXPECT_EQ(form.PixelsPerInch(), s.dpi);
    EXPECT_EQ(form.ClientWidth(), s.client_width);
    EXPECT_EQ(form.ClientHeight(), s.client_height);
    EXPECT_EQ(form.Label1->BoundsRect(), s.label1);
    // The far edges are not scaled themselves: at 120 the circle's top 73 gives 91 and its height
    // 81 gives 101, so it ends at 192, where scaling the bottom edge, 154, would give 193.
    EXPECT_EQ(form.Shape4->BoundsRect(), s.shape4);
    EXPECT_EQ(form.Shape1->BoundsRect(), s.shape1);
    EXPECT_EQ(form.Font().height, s.window_font);
    EXPECT_EQ(form.Label1->Font().height, s.label1_font);
    EXPECT_EQ(form.Panel1->Font().height, s.panel_font);
    EXPECT_EQ(form.Label2->Font().height, s.panel_font) << "captions follow their panel";
    headless::THeadlessCanvas canvas({0, 0, form.Panel1->Width(), form.Panel1->Height()});
    // Painting the panel also paints the circles on it, so one recording canvas yields both the
    // bevel's lines and the four ellipses.
    form.Panel1->PaintSurface(canvas);
    int circles = 0;
    std::vector<TRect> bevel;
    for (const headless::TDrawn& d : canvas.drawn) {
      if (d.what == "Line") bevel.push_back(d.rect);
      if (d.what != "Ellipse") continue;
      ++circles;
      // The height serves for both sides because it is the shorter: at 120 the box is 103 x 101
      // and the circle 101 across.
      EXPECT_EQ(d.rect.width, s.shape1.height) << "a circle across its box's shorter side";
      EXPECT_EQ(d.rect.height, s.shape1.height);
      // At 24 the scaled width would be 0.25, which rounds to nothing, yet 1 is expected; at 144
      // it is 1.5 and becomes 2.
      EXPECT_EQ(d.pen.width, s.line) << "the outline's width";
    }
    EXPECT_EQ(circles, 4);
    // Four edges for each pixel of the bevel's width, the innermost last.
    ASSERT_EQ(bevel.size(), 4u * static_cast<std::size_t>(s.line)) << "the bevel's lines";
    const int in = s.line - 1;
    // Each ring draws its top edge first, so the innermost top is fourth from the end. Its values
    // are the line's two ends: with a bevel of 2, in is 1 and the line runs from (1, 1) to (Width
    // - 2, 1).
    EXPECT_EQ(bevel[bevel.size() - 4], (TRect{in, in, form.Panel1->Width() - 1 - in, in})) << "its innermost top";
  }
  // No outline stays none at any density.
  FreshBackend().dpi = 192;
  // Shape1 is the only control with a top of 68, so the edit reaches it alone. The minimum of one
  // pixel must apply only to widths above zero, while the untouched Shape4 doubles from 1 to 2.
  TForm1 form(nullptr, EditedLayout("Top = 68\n      Width = 82", "Top = 68\n      Pen.Width = 0\n      Width = 82"));
  EXPECT_EQ(form.Shape1->PenWidth(), 0);
  EXPECT_EQ(form.Shape4->PenWidth(), 2);
}

// Whatever a platform reports, from whichever of its settings, a density
// that no screen has leaves the layout as designed; the range's own ends
// are densities.
TEST_F(LayoutReader, TakesTheDesignDensityForOneNoScreenHas) {
  // Both ends of the range, 24 and 960, are accepted, and their neighbours 23 and 961 fall back to
  // 96. The width shows that the layout was scaled by the density used: 505 * 24 / 96 = 126.25
  // gives 126, and a refused density leaves 505.
  const struct {
    int reported, used;
    int client_width;  // 505 at design
  } cases[] = {
      {24, 24, 126},   {960, 960, 5050}, {23, 96, 505}, {961, 96, 505}, {0, 96, 505}, {-96, 96, 505},
      {3251, 96, 505},  // a screen said to be 10 by 8 millimetres
      {65536, 96, 505}, {INT_MAX, 96, 505}, {INT_MIN, 96, 505},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    FreshBackend().dpi = c.reported;
    TForm1 form(nullptr);
    // The form reports the density it was scaled by, not the one the backend gave.
    EXPECT_EQ(form.PixelsPerInch(), c.used);
    EXPECT_EQ(form.ClientWidth(), c.client_width);
  }
}

}  // namespace

namespace {

// A Black face is a bold weight of its family: where the platform has no
// such face, the stand-in it picks must be bold as well.
TEST(Fonts, ABoldStyleOrABlackFaceAsksForABoldWeight) {
  // The face counts as bold when "Black" is a word of its own after a family name: "Arial Black"
  // does, "Black" alone and "Arial Blackish" do not. The bold style is enough for any other name,
  // as the second Tahoma row shows.
  const struct {
    const char* name;
    bool bold_style;
    bool bold;
  } cases[] = {
      {"Arial Black", false, true}, {"Tahoma", false, false},  {"Tahoma", true, true},
      {"Black", false, false},      {"Arial Blackish", false, false},
  };
  for (const auto& c : cases) {
    TFont font;
    font.name = c.name;
    font.style.bold = c.bold_style;
    EXPECT_EQ(font.Bold(), c.bold) << c.name << (c.bold_style ? ", bold" : "");
  }
}

}  // namespace
