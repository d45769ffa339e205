// Restart, Exit, start-up and shutdown, focus order and the event dispatch.
#include <gtest/gtest.h>

#include <stdexcept>

#include "test_support.h"

using namespace vcl;

namespace {

TEST_F(FormTest, StartsWithAnEmptyMoveTextAndFourWhiteOutlinedCircles) {
  EXPECT_EQ(form->Label1->Caption(), "");
  for (const TShape* s : {form->Shape1, form->Shape2, form->Shape3, form->Shape4}) {
    EXPECT_EQ(s->Shape(), stCircle) << s->Name();
    EXPECT_EQ(s->BrushColor(), RGB(255, 255, 255)) << s->Name();
    EXPECT_EQ(s->PenColor(), RGB(0, 0, 0)) << s->Name();
    EXPECT_EQ(s->PenWidth(), 1) << s->Name();
    EXPECT_EQ(s->FigureRect(), (TRect{0, 0, 81, 81})) << s->Name();
  }
}

TEST_F(FormTest, RestartWhitensEveryCircleAndKeepsTheLastMove) {
  form->Button3->Click();  // before any press: nothing to undo
  PressStart(0x00000000);  // left hand red
  PressStart(0x87766c67);  // right hand blue
  PressStart(0xfd4fcfdf);  // left foot blue
  PressStart(0x509f8c35);  // right foot green
  const std::uint32_t seed = RandSeed;
  form->Button3->Click();
  form->Button3->Click();
  for (const TShape* s : {form->Shape1, form->Shape2, form->Shape3, form->Shape4})
    EXPECT_EQ(s->BrushColor(), clWhite) << s->Name();
  EXPECT_EQ(form->Label1->Caption(), "Правая нога - зеленое");
  EXPECT_EQ(RandSeed, seed) << "Restart leaves the generator alone";
  PressStart(0xaa001389);
  EXPECT_EQ(form->Shape1->BrushColor(), clRed);
}

TEST(Application, ExitAndTheCloseRequestEndTheRunThroughTheMainForm) {
  Backend() = headless::THeadlessBackend();
  Application->CreateForm(Form1);
  ASSERT_NE(Form1, nullptr);
  ASSERT_EQ(Application->MainForm(), Form1);
  Form1->Button2->Click();
  EXPECT_EQ(Backend().quits, 1);
  Form1->Close();  // what the window's close box does
  EXPECT_EQ(Backend().quits, 2);
  EXPECT_EQ(Application->Run(), 0);
  EXPECT_EQ(Backend().runs, 1);
  EXPECT_EQ(Application->MainForm(), nullptr) << "the run frees its windows";
  EXPECT_TRUE(Backend().startup_errors.empty());
}

TEST(Application, ABrokenLayoutStopsStartUpWithTheReasonAndExitCodeOne) {
  Backend() = headless::THeadlessBackend();
  TApplication app(Backend());
  TForm1* form = nullptr;
  app.CreateForm<TForm1>(form);
  EXPECT_NE(form, nullptr);
  EXPECT_EQ(app.Run(), 0);
  // A second application whose form cannot be read never shows a window.
  TApplication broken(Backend());
  struct TBrokenForm : TForm1 {
    explicit TBrokenForm(TComponent* owner) : TForm1(owner, "object Form1: TForm1\n  Colour = clRed\nend\n") {}
  };
  TBrokenForm* bad = nullptr;
  broken.CreateForm(bad);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(broken.MainForm(), nullptr);
  ASSERT_EQ(Backend().startup_errors.size(), 1u);
  EXPECT_EQ(Backend().startup_errors[0], "layout line 2: Form1 (TForm1) has no property Colour");
  EXPECT_EQ(broken.Run(), 1);
  EXPECT_EQ(Backend().runs, 1);
}

TEST(Dispatch, AnExceptionFromAHandlerIsShownAndGoesNoFurther) {
  Backend() = headless::THeadlessBackend();
  TButton button(nullptr);
  int calls = 0;
  button.SetOnClick([&](TObject* sender) {
    EXPECT_EQ(sender, &button);
    if (++calls == 1) throw std::runtime_error("Не удалось");
    throw 42;
  });
  EXPECT_NO_THROW(button.Click());
  EXPECT_NO_THROW(button.Click());
  ASSERT_EQ(Backend().messages.size(), 2u);
  EXPECT_EQ(Backend().messages[0], ": Не удалось");
  EXPECT_EQ(Backend().messages[1], ": Unknown exception");
}

TEST_F(FormTest, StartHasTheFocusAndTabGoesStartExitRestart) {
  EXPECT_EQ(form->FindNextControl(nullptr, true), form->Button1);
  EXPECT_EQ(form->FindNextControl(form->Button1, true), form->Button2);
  EXPECT_EQ(form->FindNextControl(form->Button2, true), form->Button3);
  EXPECT_EQ(form->FindNextControl(form->Button3, true), form->Button1);
  EXPECT_EQ(form->FindNextControl(form->Button1, false), form->Button3);
  EXPECT_FALSE(form->Memo1->CanFocus());
}

}  // namespace
