// Restart, Exit, start-up and shutdown, focus order and the event dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "draws.h"
#include "test_support.h"
#include "vcl/system.h"

using namespace vcl;

namespace {

// The values are checked on a form as read from its layout, before this test makes windows or
// clicks a button, so they are the state a new form starts in.
TEST_F(FormTest, StartsWithAnEmptyMoveTextAndFourWhiteOutlinedCircles) {
  EXPECT_EQ(form->Label1->Caption(), "");
  for (const TShape* s : {form->Shape1, form->Shape2, form->Shape3, form->Shape4}) {
    EXPECT_EQ(s->Shape(), stCircle) << s->Name();
    EXPECT_EQ(s->BrushColor(), ColorRGB(255, 255, 255)) << s->Name();
    EXPECT_EQ(s->PenColor(), ColorRGB(0, 0, 0)) << s->Name();
    EXPECT_EQ(s->PenWidth(), 1) << s->Name();
    // The inner parentheses are needed: without them the macro would split the braced rectangle at
    // its commas.
    EXPECT_EQ(s->FigureRect(), (TRect{0, 0, 81, 81})) << s->Name();
  }
}

// Four draws paint four different circles, then Restart must undo them all while the label and the
// seed stay as the last press left them. Rows 0, 5, 9 and 14 of kDraws paint Shape4, Shape1,
// Shape2 and Shape3 in turn.
TEST_F(FormTest, RestartWhitensEveryCircleAndKeepsTheLastMove) {
  form->CreateWidgets(Backend());
  form->Button3->Click();  // before any press: nothing to undo
  PressStart(kDraws[0].reading);   // left hand red
  PressStart(kDraws[5].reading);   // right hand blue
  PressStart(kDraws[9].reading);   // left foot blue
  PressStart(kDraws[14].reading);  // right foot green
  // Taken after the four presses, since each press reseeds the generator. Between here and the
  // comparison below only Restart runs, so a changed seed could come from nothing else.
  const std::uint32_t seed = RandSeed;
  // A reference to the live list, not a copy, so that rectangles added by Restart appear in it.
  // Clearing it drops what the earlier clicks painted.
  auto& painted = WidgetOf(*form->Panel1).invalidated;
  painted.clear();
  form->Button3->Click();
  form->Button3->Click();
  for (const TShape* s : {form->Shape1, form->Shape2, form->Shape3, form->Shape4})
    EXPECT_EQ(s->BrushColor(), clWhite) << s->Name();
  // In the program's fixed order: right foot, right hand, left foot, left
  // hand. The second Restart has nothing left to paint.
  EXPECT_EQ(painted, (std::vector{form->Shape3->BoundsRect(), form->Shape1->BoundsRect(), form->Shape2->BoundsRect(),
                                  form->Shape4->BoundsRect()}));
  // Row 14 was the last press, so its text remains even though the circle it names is white again.
  EXPECT_EQ(form->Label1->Caption(), "Правая нога - зеленое");
  EXPECT_EQ(RandSeed, seed) << "Restart leaves the generator alone";
  // Start still works after a Restart: row 4 paints Shape1 red.
  PressStart(kDraws[4].reading);
  EXPECT_EQ(form->Shape1->BrushColor(), clRed);
}

using Application = HeadlessTest;

// Exit and Close go the same way, each asking the backend to quit, which takes the counter from 1
// to 2. The requests come before Run here, yet Run still enters the loop once and returns 0. The
// global is written vcl::Application because the bare name means the fixture alias in this
// namespace.
TEST_F(Application, ExitAndTheCloseRequestEndTheRunThroughTheMainForm) {
  // CreateForm both fills Form1 and makes it the main form. The two ASSERT lines stop the test
  // before a null form could be clicked.
  vcl::Application->CreateForm(Form1);
  ASSERT_NE(Form1, nullptr);
  ASSERT_EQ(vcl::Application->MainForm(), Form1);
  Form1->Button2->Click();
  EXPECT_EQ(Backend().quits, 1);
  Form1->Close();  // what the window's close box does
  EXPECT_EQ(Backend().quits, 2);
  // Run frees the form on its way out, so nothing after this line may use Form1.
  EXPECT_EQ(vcl::Application->Run(), 0);
  EXPECT_EQ(Backend().runs, 1);
  EXPECT_EQ(vcl::Application->MainForm(), nullptr) << "the run frees its windows";
  EXPECT_TRUE(Backend().startup_errors.empty());
}

// Two applications share one backend here. The first shows that a good layout runs and returns 0,
// the second that a bad one stops early, so the counts at the end cover both.
TEST_F(Application, ABrokenLayoutStopsStartUpWithTheReasonAndExitCodeOne) {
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
  // The error does not escape from CreateForm. It is recorded as a start-up error, and both the
  // caller's pointer and the main form stay null.
  broken.CreateForm(bad);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(broken.MainForm(), nullptr);
  ASSERT_EQ(Backend().startup_errors.size(), 1u);
  EXPECT_EQ(Backend().startup_errors[0], "layout line 2: Form1 (TForm1) has no property Colour");
  // With a failed start-up behind it, Run returns 1 without entering the loop: the count below is
  // still the 1 left by the first application.
  EXPECT_EQ(broken.Run(), 1);
  EXPECT_EQ(Backend().runs, 1);
}

// A failure in Initialize is kept by the application, not thrown to the caller. CreateForm then
// makes nothing and adds no second error, and Run returns 1 with the loop never entered.
TEST_F(Application, APlatformThatCannotStartStopsStartUpBeforeAnyWindow) {
  const struct {
    std::function<void()> fail;
    // A runtime_error is reported in its own words, while bad_alloc gets a fixed sentence, since
    // its what() text is no use to a reader.
    const char* reported;
  } cases[] = {
      {[] { throw std::runtime_error("cannot open the display :7"); }, "cannot open the display :7"},
      {[] { throw std::bad_alloc(); }, "not enough memory to start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    // Each row needs a new backend, or the errors of the row before would still be in the list.
    // The hook has to be set before Initialize, which is where it throws.
    FreshBackend().on_initialize = c.fail;
    TApplication app(Backend());
    app.Initialize();
    TForm1* form = nullptr;
    app.CreateForm(form);
    EXPECT_EQ(form, nullptr) << "a form was made on a platform that did not start";
    // Comparing the whole list also proves that the reason was reported once, though two calls
    // could have reported it.
    EXPECT_EQ(Backend().startup_errors, std::vector<std::string>{c.reported});
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(Backend().runs, 0);
  }
}

// Making the windows can fail after the form was read: the platform refuses
// a window, or memory runs out. The run ends as a failed start-up does,
// and the windows made so far are freed.
TEST_F(Application, AWindowThatCannotBeMadeEndsTheRunWithTheReasonAndExitCodeOne) {
  const struct {
    const char* what;
    std::function<void()> fail;
    const char* reported;
  } cases[] = {
      {"the platform refuses", [] { throw std::runtime_error("cannot create a window for Button2"); },
       "cannot create a window for Button2"},
      {"memory runs out", [] { throw std::bad_alloc(); }, "not enough memory to start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The hook sees each control as its window is made and throws at Button2, so the failure comes
    // partway through, with the form itself already read.
    FreshBackend().on_create = [&](TControl& control) {
      if (control.Name() == "Button2") c.fail();
    };
    TApplication app(Backend());
    TForm1* form = nullptr;
    app.CreateForm(form);
    // The form exists at this point: reading the layout succeeded, and windows are made only in
    // Run. A failure there must therefore undo more than one in CreateForm.
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(Backend().runs, 0) << "the loop ran without its windows";
    EXPECT_EQ(Backend().startup_errors, std::vector<std::string>{c.reported});
    // The pointer named form is left dangling by the failed run, so the check asks the application
    // and not the form.
    EXPECT_EQ(app.MainForm(), nullptr) << "the form outlived the failed run";
  }
}

// The program's own line on the standard error, as each backend writes
// its start-up errors and the toolkit's warnings: the text exactly as given,
// a printf directive too, however long.
TEST(SayOnStderr, WritesTheTextAsOneLineAfterTheProgramsName) {
  // The two middle lengths sit on either side of a limit. The prefix "tsvetolov: " takes 11
  // characters and the line end 1, so 1012 more make exactly 1024, and 1013 go one over. The row
  // with %s and %n would come out changed if the text were used as a printf format.
  const std::string cases[] = {"",
                               "the display :7 went away",
                               "100%s %n done",
                               std::string(1012, 'x'),  // the longest line written at once
                               std::string(1013, 'x'),
                               std::string(5000, 'x')};
  for (const std::string& text : cases) {
    // The trace gives the length, as the text itself can be 5000 characters long.
    SCOPED_TRACE(text.size());
    // The capture has to begin before the call, and reading it back also ends it, so each text is
    // compared on its own.
    testing::internal::CaptureStderr();
    SayOnStderr(text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tsvetolov: " + text + "\n");
  }
}

using Dispatch = HeadlessTest;

// One handler throws a different kind of exception on each of three clicks: one with its own text,
// one that means memory ran out, and one that is no std::exception at all. Click must catch all
// three and turn each into one message.
TEST_F(Dispatch, AnExceptionFromAHandlerIsShownAndGoesNoFurther) {
  TButton button(nullptr);
  int calls = 0;
  // The counter is raised before the throw, so the next click moves on to the next kind of
  // exception.
  button.SetOnClick([&](TObject* sender) {
    EXPECT_EQ(sender, &button);
    ++calls;
    if (calls == 1) throw std::runtime_error("Не удалось");
    if (calls == 2) throw std::bad_alloc();
    throw 42;
  });
  for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(button.Click());
  // An ASSERT, because the lines below index the list and would read past its end if a message
  // were missing.
  ASSERT_EQ(Backend().messages.size(), 3u);
  EXPECT_EQ(Backend().messages[0], ": Не удалось");
  EXPECT_EQ(Backend().messages[1], ": Недостаточно памяти") << "a type name in English is no message";
  // An int carries no text to show, so a fixed phrase stands in for it.
  EXPECT_EQ(Backend().messages[2], ": Unknown exception");
}

// The keyboard, one rule for every platform, as events arrive from the
// backend: a key goes down (repeating while held) and comes up; another
// window takes the focus, and gives it back.
struct KeyStep {
  enum Kind { kDown, kUp, kAway, kBack } kind;
  // Left at Other in the two focus steps, which do not read it.
  TDialogKey key = TDialogKey::Other;
  TShiftState shift{};
};
constexpr KeyStep Pressed(TDialogKey k, TShiftState s = {}) { return {KeyStep::kDown, k, s}; }
// A release carries no shift state, because KeyUp takes the key alone.
constexpr KeyStep Released(TDialogKey k) { return {KeyStep::kUp, k, {}}; }
constexpr KeyStep kAway{KeyStep::kAway}, kBack{KeyStep::kBack};
constexpr TDialogKey kTab = TDialogKey::Tab, kEnter = TDialogKey::Enter, kSpace = TDialogKey::Space,
                     kLeft = TDialogKey::Left, kRight = TDialogKey::Right, kUp = TDialogKey::Up,
                     kDown = TDialogKey::Down;
// The fields are in the order Shift, Ctrl, Alt.
constexpr TShiftState kShift{true, false, false}, kCtrl{false, true, false}, kAlt{false, false, true};

struct KeyCase {
  const char* what;
  std::array<int, 3> presses;  // of Start, Exit and Restart
  const char* focus;           // where the focus ends
  std::vector<KeyStep> steps;
};

// Each row starts with the focus on Start. In the row for Left and Up, for example, Up wraps from
// Start back to Restart and Left then goes to Exit, so Button2 ends with the focus. Rows in which
// the focus goes away end with it given back, since the test requires some control to have it.
const KeyCase kKeyCases[] = {
    {"a held Space presses once, on release", {1, 0, 0}, "Button1",
     {Pressed(kSpace), Pressed(kSpace), Pressed(kSpace), Released(kSpace)}},
    {"Enter presses on every key-down, repeats too", {3, 0, 0}, "Button1",
     {Pressed(kEnter), Pressed(kEnter), Pressed(kEnter), Released(kEnter)}},
    {"Tab goes from Start to Exit", {0, 0, 0}, "Button2", {Pressed(kTab)}},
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

// Plays each row on a form of its own and compares the clicks counted per button, the control that
// ends with the focus, and that no button is left down.
TEST_F(FormTest, TheKeyboardMovesTheFocusAndPressesButtonsOneWayOnEveryPlatform) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    NewForm();
    form->CreateWidgets(Backend());
    std::map<std::string, int> presses;
    // These handlers replace the buttons' own, so Start draws nothing and Exit does not ask to
    // quit. The button is captured by value because the loop variable is gone by the time a
    // handler runs.
    for (TButton* b : {form->Button1, form->Button2, form->Button3})
      b->SetOnClick([&presses, b](TObject*) { ++presses[b->Name()]; });
    // Puts the focus on Start, the first in tab order; without it the keys would have no button to
    // act on.
    form->RestoreFocus();
    for (const KeyStep& step : c.steps) {
      switch (step.kind) {
        case KeyStep::kDown:
        case KeyStep::kUp: {
          const bool used = step.kind == KeyStep::kDown ? form->KeyDown(step.key, step.shift) : form->KeyUp(step.key);
          // Only key-downs can reach this check, as Released leaves the shift state empty. A
          // refused key is what lets the platform handle it.
          if (step.shift.ctrl || step.shift.alt) {
            EXPECT_FALSE(used) << "a key with Ctrl or Alt was taken";
          }
          break;
        }
        case KeyStep::kAway:
          Backend().FocusAway();
          break;
        case KeyStep::kBack:
          form->RestoreFocus();
          break;
      }
    }
    // Indexing the map adds a zero for a button that was never clicked, so rows without presses
    // compare as 0 and not as missing.
    EXPECT_EQ((std::array{presses["Button1"], presses["Button2"], presses["Button3"]}), c.presses);
    ASSERT_NE(Backend().focus, nullptr);
    EXPECT_EQ(Backend().focus->Name(), c.focus);
    for (TButton* b : {form->Button1, form->Button2, form->Button3}) EXPECT_FALSE(b->Down()) << b->Name();
  }
}

// A push button's whole press, as the platform reports it: the mouse on
// Start, Space through the form's keyboard, and the focus going elsewhere.
// After each step, whether Start shows down; a mouse press also says
// whether the button took it.
struct PressStep {
  enum Kind { kMouseDown, kMouseMove, kMouseUp, kSpaceDown, kSpaceUp, kAway, kFocusExit } kind;
  // What Start must show after this step, not an input to it.
  bool down;
  TMouseButton button = TMouseButton::Primary;
  bool inside = true;
  // Compared for a mouse press alone; the other steps ignore it.
  bool taken = true;
};
constexpr TMouseButton kPrimary = TMouseButton::Primary, kSecondary = TMouseButton::Secondary,
                       kMiddle = TMouseButton::Middle;
constexpr bool kIn = true, kOut = false, kShownDown = true, kShownUp = false;
// The arguments go button, place, look, taken, but the struct stores the look first, so the order
// changes here.
constexpr PressStep Push(TMouseButton b, bool inside, bool down, bool taken = true) {
  return {PressStep::kMouseDown, down, b, inside, taken};
}
constexpr PressStep Drag(bool inside, bool down) { return {PressStep::kMouseMove, down, kPrimary, inside}; }
constexpr PressStep LetGo(TMouseButton b, bool inside, bool down) { return {PressStep::kMouseUp, down, b, inside}; }
constexpr PressStep SpaceDown(bool down) { return {PressStep::kSpaceDown, down}; }
constexpr PressStep SpaceUp(bool down) { return {PressStep::kSpaceUp, down}; }
constexpr PressStep FocusAway(bool down) { return {PressStep::kAway, down}; }
// Moves the focus to Exit through SetFocus, so a later press on Start has to win it back.
constexpr PressStep FocusOnExit() { return {PressStep::kFocusExit, kShownUp}; }

struct PressCase {
  const char* what;
  int clicks;         // of Start
  const char* focus;  // where the focus ends: a button, or "" for none
  std::vector<PressStep> steps;
};

// The rows show that the first source to press owns the press until it ends. With Space held, for
// example, a mouse press and release leave Start down, and the one click comes when Space is let
// go. Losing the focus ends a press for good: moving back over the button does not put it down
// again.
const PressCase kPressCases[] = {
    {"a primary click on it clicks", 1, "Button1", {Push(kPrimary, kIn, kShownDown), LetGo(kPrimary, kIn, kShownUp)}},
    {"dragged off it comes up, dragged back goes down again", 1, "Button1",
     {Push(kPrimary, kIn, kShownDown), Drag(kOut, kShownUp), Drag(kIn, kShownDown), LetGo(kPrimary, kIn, kShownUp)}},
    {"let go off it, it clicks nothing", 0, "Button1",
     {Push(kPrimary, kIn, kShownDown), Drag(kOut, kShownUp), LetGo(kPrimary, kOut, kShownUp)}},
    {"the primary press takes the focus", 1, "Button1",
     {FocusOnExit(), Push(kPrimary, kIn, kShownDown), LetGo(kPrimary, kIn, kShownUp)}},
    {"another mouse button neither presses, nor takes the press or the focus", 0, "Button2",
     {FocusOnExit(), Push(kSecondary, kIn, kShownUp, false), LetGo(kSecondary, kIn, kShownUp),
      Push(kMiddle, kIn, kShownUp, false), LetGo(kMiddle, kIn, kShownUp)}},
    {"another mouse button while the primary holds it is taken and ignored", 1, "Button1",
     {Push(kPrimary, kIn, kShownDown), Push(kSecondary, kIn, kShownDown), LetGo(kSecondary, kIn, kShownDown),
      LetGo(kPrimary, kIn, kShownUp)}},
    {"the focus lost while the mouse holds it ends the press unclicked", 0, "",
     {Push(kPrimary, kIn, kShownDown), FocusAway(kShownUp), Drag(kIn, kShownUp), LetGo(kPrimary, kIn, kShownUp)}},
    {"a held Space shows it down and clicks once, when let go", 1, "Button1",
     {SpaceDown(kShownDown), SpaceDown(kShownDown), SpaceDown(kShownDown), SpaceUp(kShownUp)}},
    {"the focus lost while Space holds it ends the press unclicked", 0, "",
     {SpaceDown(kShownDown), FocusAway(kShownUp), SpaceUp(kShownUp)}},
    {"Space while the mouse holds it is ignored", 1, "Button1",
     {Push(kPrimary, kIn, kShownDown), SpaceDown(kShownDown), SpaceUp(kShownDown), LetGo(kPrimary, kIn, kShownUp)}},
    {"the mouse while Space holds it is ignored", 1, "Button1",
     {SpaceDown(kShownDown), Push(kPrimary, kIn, kShownDown), LetGo(kPrimary, kIn, kShownDown),
      SpaceUp(kShownUp)}},
};

// Checks the look and the click count after every step, not just at the end, so a click that comes
// too early fails at the step that caused it.
TEST_F(FormTest, AButtonsPressIsOneRuleForTheMouseAndSpace) {
  for (const PressCase& c : kPressCases) {
    SCOPED_TRACE(c.what);
    NewForm();
    form->CreateWidgets(Backend());
    int clicks = 0;
    form->Button1->SetOnClick([&](TObject*) { ++clicks; });
    form->RestoreFocus();
    // Kept as a reference so that it goes on filling while the steps run. It may hold other kinds
    // of change too, hence the count of Down alone at the end.
    auto& changes = WidgetOf(*form->Button1).changes;
    std::size_t shown = 0;  // changes of the look
    bool down = false;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const PressStep& step = c.steps[i];
      SCOPED_TRACE("step " + std::to_string(i + 1));
      switch (step.kind) {
        case PressStep::kMouseDown:
          EXPECT_EQ(form->Button1->MouseDown(step.button, step.inside), step.taken);
          break;
        case PressStep::kMouseMove: form->Button1->MouseMove(step.inside); break;
        case PressStep::kMouseUp: form->Button1->MouseUp(step.button, step.inside); break;
        // The form must report Space as used even when the mouse holds the button and the key has
        // no effect.
        case PressStep::kSpaceDown: EXPECT_TRUE(form->KeyDown(kSpace, {})); break;
        case PressStep::kSpaceUp: form->KeyUp(kSpace); break;
        case PressStep::kAway: Backend().FocusAway(); break;
        case PressStep::kFocusExit: form->Button2->SetFocus(); break;
      }
      EXPECT_EQ(form->Button1->Down(), step.down);
      // Counts only the steps at which the expected look differs from the one before. The row that
      // drags off and back goes down, up, down, up, which makes 4.
      if (step.down != down) ++shown;
      down = step.down;
      // The click may come only with the last step; until then the count must be 0.
      EXPECT_EQ(clicks, i + 1 == c.steps.size() ? c.clicks : 0) << "clicked before the press ended";
    }
    EXPECT_EQ(std::count(changes.begin(), changes.end(), TChange::Down), shown) << "the look told of other than its changes";
    // No focus is written as an empty name, to match the rows whose focus is lost.
    EXPECT_EQ(Backend().focus ? Backend().focus->Name() : "", c.focus);
  }
}

// Where the focus goes when the window gets it back, and which control
// Tab reaches, when the controls change under the form.
struct FocusCase {
  const char* what;
  std::string layout;
  // Run once the windows exist and Start has the focus.
  std::function<void(TForm1&)> act;
  const char* focus;  // after the window has the focus again
};

// The layout with Exit and Restart swapped in tab order but not in the
// order of the objects.
std::string RestartBeforeExit() {
  // A swap through a spare value. Writing 4 over the 3 at once would leave two equal lines that a
  // search could not tell apart, so one is parked at 9 first. The 17 is the length of the line
  // replaced: 4 spaces, 12 characters of "TabOrder = 3" and the line end. Were a line absent from
  // the layout, find would return npos and replace would throw.
  std::string text = EditedLayout("    TabOrder = 3\n", "    TabOrder = 9\n");
  text.replace(text.find("    TabOrder = 4\n"), 17, "    TabOrder = 3\n");
  text.replace(text.find("    TabOrder = 9\n"), 17, "    TabOrder = 4\n");
  return text;
}

// Each row reads the main window from a layout of its own.
using Focus = FormTest;

// Each row changes the form and then gives the focus back, and the form's active control and the
// backend's focus must agree afterwards.
TEST_F(Focus, TheFormKeepsItsActiveControlAsControlsComeAndGo) {
  const FocusCase cases[] = {
      {"Tab follows the tab order, not the order of the objects", RestartBeforeExit(),
       [](TForm1& f) { f.KeyDown(TDialogKey::Tab, {}); }, "Button3"},
      {"the focus comes back to the active control", std::string(Unit1Layout()),
       [](TForm1& f) {
         f.KeyDown(TDialogKey::Tab, {});
         Backend().FocusAway();
       },
       "Button2"},
      {"an active control hidden since gives the focus to the first", std::string(Unit1Layout()),
       [](TForm1& f) {
         f.KeyDown(TDialogKey::Tab, {});
         Backend().FocusAway();
         // Hidden while another window has the focus, so the form learns only on the way back that
         // its active control can no longer take it.
         f.Button2->SetVisible(false);
       },
       "Button1"},
      {"an active control destroyed is forgotten", std::string(Unit1Layout()),
       [](TForm1& f) {
         f.KeyDown(TDialogKey::Tab, {});
         ASSERT_EQ(f.ActiveControl(), f.Button2);
         // The exchange sets the form's pointer to null before the delete, so that no dangling
         // Button2 is left. The button still has the focus here, and its destruction has to clear
         // both the active control and the backend's focus.
         delete std::exchange(f.Button2, nullptr);
         EXPECT_EQ(f.ActiveControl(), nullptr);
         EXPECT_EQ(Backend().focus, nullptr);
       },
       "Button1"},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.what);
    NewForm(c.layout);
    form->CreateWidgets(Backend());
    form->RestoreFocus();
    ASSERT_EQ(form->ActiveControl(), form->Button1) << "Start has the focus first";
    c.act(*form);
    // Runs for every row, also the first, in which the focus never left; there it must not move
    // the focus.
    form->RestoreFocus();
    ASSERT_NE(Backend().focus, nullptr);
    EXPECT_EQ(Backend().focus->Name(), c.focus);
    EXPECT_EQ(form->ActiveControl(), Backend().focus);
  }
}

// A form's window is hidden when the form is, and shown only by Run.
TEST_F(FormTest, AFormsWindowIsToldOfHidingButNeverOfShowing) {
  form->CreateWidgets(Backend());
  auto& changes = WidgetOf(*form).changes;
  form->SetVisible(false);
  form->SetVisible(true);
  EXPECT_EQ(changes, std::vector{TChange::Visible});
  auto& panel = WidgetOf(*form->Panel1).changes;
  form->Panel1->SetVisible(false);
  form->Panel1->SetVisible(true);
  EXPECT_EQ(panel, (std::vector{TChange::Visible, TChange::Visible})) << "other windows are told of both";
}

}  // namespace
