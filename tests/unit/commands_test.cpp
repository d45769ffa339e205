// Restart, Exit, start-up and shutdown, focus order and the event dispatch.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"

using namespace vcl;

namespace {

TEST_F(FormTest, StartsWithAnEmptyMoveTextAndFourWhiteOutlinedCircles) {
  EXPECT_EQ(form->Label1->Caption(), "");
  for (const TShape* s : {form->Shape1, form->Shape2, form->Shape3, form->Shape4}) {
    EXPECT_EQ(s->Shape(), stCircle) << s->Name();
    EXPECT_EQ(s->BrushColor(), ColorRGB(255, 255, 255)) << s->Name();
    EXPECT_EQ(s->PenColor(), ColorRGB(0, 0, 0)) << s->Name();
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

TEST(Application, APlatformThatCannotStartStopsStartUpBeforeAnyWindow) {
  Backend() = headless::THeadlessBackend();
  Backend().initialize_error = "cannot open the display :7";
  TApplication app(Backend());
  app.Initialize();
  TForm1* form = nullptr;
  app.CreateForm(form);
  EXPECT_EQ(form, nullptr) << "a form was made on a platform that did not start";
  EXPECT_EQ(Backend().startup_errors, std::vector<std::string>{"cannot open the display :7"});
  EXPECT_EQ(app.Run(), 1);
  EXPECT_EQ(Backend().runs, 0);
}

// Making the windows can fail after the form was read: the platform refuses
// a window, or memory runs out. The run ends as a failed start-up does,
// and the windows made so far are freed.
TEST(Application, AWindowThatCannotBeMadeEndsTheRunWithTheReasonAndExitCodeOne) {
  const struct {
    const char* what;
    std::function<void()> fail;
    const char* reported;
  } cases[] = {
      {"the platform refuses", [] { throw std::runtime_error("cannot create a window for Button2"); },
       "cannot create a window for Button2"},
      {"memory runs out", [] { throw std::bad_alloc(); }, "not enough memory for the window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Backend() = headless::THeadlessBackend();
    Backend().on_create = [&](TControl& control) {
      if (control.Name() == "Button2") c.fail();
    };
    TApplication app(Backend());
    TForm1* form = nullptr;
    app.CreateForm(form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(Backend().runs, 0) << "the loop ran without its windows";
    EXPECT_EQ(Backend().startup_errors, std::vector<std::string>{c.reported});
    EXPECT_EQ(app.MainForm(), nullptr) << "the form outlived the failed run";
  }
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

// The keyboard, one rule for every platform, as events arrive from the
// backend: a key goes down (repeating while held) and comes up; another
// window takes the focus, and gives it back.
struct KeyStep {
  enum Kind { kDown, kUp, kAway, kBack } kind;
  TDialogKey key = TDialogKey::Other;
  TShiftState shift{};
};
constexpr KeyStep Pressed(TDialogKey k, TShiftState s = {}) { return {KeyStep::kDown, k, s}; }
constexpr KeyStep Released(TDialogKey k) { return {KeyStep::kUp, k, {}}; }
constexpr KeyStep kAway{KeyStep::kAway}, kBack{KeyStep::kBack};
constexpr TDialogKey kTab = TDialogKey::Tab, kEnter = TDialogKey::Enter, kSpace = TDialogKey::Space,
                     kLeft = TDialogKey::Left, kRight = TDialogKey::Right, kUp = TDialogKey::Up,
                     kDown = TDialogKey::Down;
constexpr TShiftState kShift{true, false, false}, kCtrl{false, true, false}, kAlt{false, false, true};

struct KeyCase {
  const char* what;
  std::array<int, 3> presses;  // of Start, Exit and Restart
  const char* focus;           // where the focus ends
  std::vector<KeyStep> steps;
};

const KeyCase kKeyCases[] = {
    {"a held Space presses once, on release", {1, 0, 0}, "Button1",
     {Pressed(kSpace), Pressed(kSpace), Pressed(kSpace), Released(kSpace)}},
    {"Enter presses on every key-down, repeats too", {3, 0, 0}, "Button1",
     {Pressed(kEnter), Pressed(kEnter), Pressed(kEnter), Released(kEnter)}},
    {"Tab goes round Start, Exit, Restart", {0, 0, 0}, "Button1", {Pressed(kTab), Pressed(kTab), Pressed(kTab)}},
    {"Shift+Tab goes back", {0, 0, 0}, "Button3", {Pressed(kTab, kShift)}},
    {"Right and Down go forward", {0, 0, 0}, "Button3", {Pressed(kRight), Pressed(kDown)}},
    {"Left and Up go back, wrapping", {0, 0, 0}, "Button2", {Pressed(kUp), Pressed(kLeft)}},
    {"the arrows wrap round the buttons only", {0, 0, 0}, "Button1",
     {Pressed(kRight), Pressed(kRight), Pressed(kRight)}},
    {"Space on Restart after two Tabs", {0, 0, 1}, "Button3",
     {Pressed(kTab), Pressed(kTab), Pressed(kSpace), Released(kSpace)}},
    {"Space released after the focus moved presses nothing", {0, 0, 0}, "Button2",
     {Pressed(kSpace), Pressed(kTab), Released(kSpace)}},
    {"Space released after another window took the focus presses nothing", {0, 0, 0}, "Button1",
     {Pressed(kSpace), kAway, Released(kSpace), kBack}},
    {"the focus comes back to where it was", {0, 0, 1}, "Button3",
     {Pressed(kTab), Pressed(kTab), kAway, kBack, Pressed(kEnter)}},
    {"a key-up alone presses nothing", {0, 0, 0}, "Button1", {Released(kSpace), Released(kEnter)}},
    {"with Ctrl or Alt the keys are the platform's", {0, 0, 0}, "Button1",
     {Pressed(kSpace, kAlt), Released(kSpace), Pressed(kEnter, kCtrl), Pressed(kTab, kCtrl), Pressed(kRight, kAlt)}},
};

TEST_F(FormTest, TheKeyboardMovesTheFocusAndPressesButtonsOneWayOnEveryPlatform) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    SetUp();
    form->CreateWidgets(Backend());
    std::map<std::string, int> presses;
    for (TButton* b : {form->Button1, form->Button2, form->Button3})
      b->SetOnClick([&presses, b](TObject*) { ++presses[b->Name()]; });
    form->RestoreFocus();
    for (const KeyStep& step : c.steps) {
      switch (step.kind) {
        case KeyStep::kDown:
        case KeyStep::kUp: {
          const bool used = step.kind == KeyStep::kDown ? form->KeyDown(step.key, step.shift) : form->KeyUp(step.key);
          if (step.shift.ctrl || step.shift.alt) {
            EXPECT_FALSE(used) << "a key with Ctrl or Alt was taken";
          }
          break;
        }
        case KeyStep::kAway:
          Backend().focus = nullptr;
          form->FocusChanged(nullptr);
          break;
        case KeyStep::kBack:
          form->RestoreFocus();
          break;
      }
    }
    EXPECT_EQ((std::array{presses["Button1"], presses["Button2"], presses["Button3"]}), c.presses);
    ASSERT_NE(Backend().focus, nullptr);
    EXPECT_EQ(Backend().focus->Name(), c.focus);
    for (TButton* b : {form->Button1, form->Button2, form->Button3}) EXPECT_FALSE(b->Down()) << b->Name();
  }
}

TEST_F(FormTest, AHeldSpaceShowsTheButtonPressedUntilReleased) {
  form->CreateWidgets(Backend());
  form->RestoreFocus();
  ASSERT_EQ(form->ActiveControl(), form->Button1) << "Start has the focus first";
  auto& changes = static_cast<headless::THeadlessWidget*>(form->Button1->Widget())->changes;
  EXPECT_TRUE(form->KeyDown(kSpace, {}));
  EXPECT_TRUE(form->Button1->Down());
  EXPECT_TRUE(form->KeyDown(kSpace, {}));  // a key repeat
  EXPECT_EQ(changes, std::vector{TChange::Down}) << "the pressed look is shown once";
  EXPECT_EQ(form->Label1->Caption(), "") << "Start pressed before Space came up";
  EXPECT_TRUE(form->KeyUp(kSpace));
  EXPECT_FALSE(form->Button1->Down());
  EXPECT_EQ(changes, (std::vector{TChange::Down, TChange::Down}));
  EXPECT_NE(form->Label1->Caption(), "");
}

// A form's window is hidden when the form is, and shown only by Run.
TEST_F(FormTest, AFormsWindowIsToldOfHidingButNeverOfShowing) {
  form->CreateWidgets(Backend());
  auto& changes = static_cast<headless::THeadlessWidget*>(form->Widget())->changes;
  form->SetVisible(false);
  form->SetVisible(true);
  EXPECT_EQ(changes, std::vector{TChange::Visible});
  auto& panel = static_cast<headless::THeadlessWidget*>(form->Panel1->Widget())->changes;
  form->Panel1->SetVisible(false);
  form->Panel1->SetVisible(true);
  EXPECT_EQ(panel, (std::vector{TChange::Visible, TChange::Visible})) << "other windows are told of both";
}

}  // namespace
