// Start: reseed from the clock, draw one of sixteen lines, show it, paint.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "draws.h"
#include "test_support.h"

using namespace vcl;

namespace {

const char* const kCircles[] = {"Shape1", "Shape2", "Shape3", "Shape4"};

TShape& CircleNamed(TForm1& form, std::string_view name) {
  return *static_cast<TShape*>(form.FindComponent(name));
}

TEST_F(FormTest, FirstPressShowsTheDrawnLineAndPaintsOnlyItsCircle) {
  for (const Draw& d : kDraws) {
    SCOPED_TRACE(d.index);
    NewForm();
    EXPECT_EQ(form->Label1->Caption(), "");
    PressStart(d.reading);
    EXPECT_EQ(form->Label1->Caption(), form->Memo1->Lines()[d.index]);
    for (const char* name : kCircles)
      EXPECT_EQ(CircleNamed(*form, name).BrushColor(), name == std::string_view(d.circle) ? d.colour : clWhite)
          << name;
  }
}

TEST_F(FormTest, PressesReplaceTheirLimbsColourAndKeepTheOthers) {
  PressStart(kDraws[0].reading);   // left hand red
  PressStart(kDraws[13].reading);  // right foot blue
  PressStart(kDraws[3].reading);   // left hand yellow
  EXPECT_EQ(form->Label1->Caption(), "Левая рука - желтое");
  EXPECT_EQ(form->Shape4->BrushColor(), clYellow);
  EXPECT_EQ(form->Shape3->BrushColor(), clBlue);
  EXPECT_EQ(form->Shape1->BrushColor(), clWhite);
  EXPECT_EQ(form->Shape2->BrushColor(), clWhite);
}

TEST_F(FormTest, SameClockReadingTwiceDrawsTheSameMoveAndTouchesNothingElse) {
  form->CreateWidgets(Backend());
  PressStart(kDraws[6].reading);
  const std::string first = form->Label1->Caption();
  PressStart(kDraws[6].reading);
  EXPECT_EQ(form->Label1->Caption(), first);
  EXPECT_EQ(form->Shape1->BrushColor(), clGreen);
  // The first press repainted the label and the one circle's part of the
  // panel, nothing else; the second, which changed nothing, repainted
  // nothing. Both were announced: the player hears the repeat as a move.
  EXPECT_EQ(WidgetOf(*form->Label1).changes, (std::vector{TChange::Caption, TChange::Announce, TChange::Announce}));
  EXPECT_EQ(WidgetOf(*form->Panel1).invalidated, std::vector{form->Shape1->BoundsRect()});
  EXPECT_TRUE(WidgetOf(*form->Panel1).changes.empty());
  const TControl* untouched[] = {form->Label2, form->Label3, form->Label4, form->Label5, form->Memo1,
                                 form->Button1, form->Button2, form->Button3, form.get()};
  for (const TControl* c : untouched) {
    EXPECT_TRUE(WidgetOf(*c).changes.empty()) << c->Name();
    EXPECT_TRUE(WidgetOf(*c).invalidated.empty()) << c->Name();
  }
}

TEST_F(FormTest, EveryMoveIsEquallyLikelyOverManyPresses) {
  // A clock that advances by an irregular number of nanoseconds between
  // presses, as a person's presses would.
  std::mt19937 gaps(20261215);
  std::uniform_int_distribution<std::uint32_t> gap(50'000'000, 900'000'000);
  std::array<int, 16> counts{};
  constexpr int kPresses = 16000;
  for (int n = 0; n < kPresses; ++n) {
    Backend().clock += gap(gaps);
    Randomize();
    const int i = Random(16);
    ASSERT_GE(i, 0);
    ASSERT_LT(i, 16);
    ++counts[static_cast<std::size_t>(i)];
  }
  const double expected = kPresses / 16.0;
  double chi2 = 0;
  for (int c : counts) chi2 += (c - expected) * (c - expected) / expected;
  EXPECT_LT(chi2, 37.70) << "chi-square with 15 degrees of freedom, p = 0.001";
}

TEST_F(FormTest, TheBoundIsSixteenWhateverTheListLength) {
  // A seventeenth line is never drawn.
  NewForm(EditedLayout("'Правая нога - желтое')", "'Правая нога - желтое'\n'extra')"));
  std::mt19937 readings(7);
  for (int n = 0; n < 2000; ++n) {
    PressStart(readings());
    ASSERT_NE(form->Label1->Caption(), "extra");
  }
}

TEST_F(FormTest, AShortListFailsThePressWithAMessageAndTheProgramGoesOn) {
  NewForm(EditedLayout("\n      'Правая нога - желтое')", ")"));
  PressStart(kDraws[15].reading);
  ASSERT_EQ(Backend().messages.size(), 1u);
  EXPECT_NE(Backend().messages[0].find("List index out of bounds (15)"), std::string::npos) << Backend().messages[0];
  PressStart(kDraws[4].reading);
  EXPECT_EQ(form->Label1->Caption(), "Правая рука - красное");
  EXPECT_EQ(form->Shape1->BrushColor(), clRed);
}

TEST_F(FormTest, ALineThatNamesNoMoveIsShownAndPaintsNothing) {
  NewForm(EditedLayout("'Левая рука - красное'", "'Левая рука - КРАСНОЕ'"));
  PressStart(kDraws[0].reading);
  EXPECT_EQ(form->Label1->Caption(), "Левая рука - КРАСНОЕ");
  for (const char* name : kCircles) EXPECT_EQ(CircleNamed(*form, name).BrushColor(), clWhite) << name;
}

}  // namespace
