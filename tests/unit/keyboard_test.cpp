// The keyboard, a push button's press and the form's focus.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

using namespace vcl;

namespace {

// The keyboard, one rule for every platform, as events arrive from the
// backend: a key goes down (repeating while held) and comes up; another
// window takes the focus, and gives it back.
struct KeyStep {
  // The first two kinds are keys sent to the form; the other two are the window losing the focus
  // and getting it back, and use neither of the fields below.
  enum Kind { kDown, kUp, kAway, kBack } kind;
  TDialogKey key = TDialogKey::Other;
  // Empty unless given, and read for a key-down alone, since KeyUp is passed just the key.
  TShiftState shift{};
};
constexpr KeyStep Pressed(TDialogKey k, TShiftState s = {}) { return {KeyStep::kDown, k, s}; }
constexpr KeyStep Released(TDialogKey k) { return {KeyStep::kUp, k, {}}; }
constexpr KeyStep kAway{KeyStep::kAway}, kBack{KeyStep::kBack};
constexpr TDialogKey kTab = TDialogKey::Tab, kEnter = TDialogKey::Enter, kSpace = TDialogKey::Space,
                     kLeft = TDialogKey::Left, kRight = TDialogKey::Right, kUp = TDialogKey::Up,
                     kDown = TDialogKey::Down;
// Positional fields: Shift first, then Ctrl, then Alt.
constexpr TShiftState kShift{true, false, false}, kCtrl{false, true, false}, kAlt{false, false, true};

// One row is a script of steps and the state expected after the last of them.
struct KeyCase {
  const char* what;
  std::array<int, 3> presses;  // of Start, Exit and Restart
  const char* focus;           // where the focus ends
  std::vector<KeyStep> steps;
};

// Every script begins on Start, and the ring is Start, Exit, Restart. Three steps forward
// therefore end on Button1 again, and one step back from Button1 ends on Button3. Space and Enter
// differ on purpose: three key-downs of Enter give 3 presses, but three of Space give 1, at the
// release.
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

// A new form for each row keeps focus, handlers and half-finished presses from leaking into the
// next one.
TEST_F(FormTest, TheKeyboardMovesTheFocusAndPressesButtonsOneWayOnEveryPlatform) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    NewForm();
    form->CreateWidgets(Backend());
    std::map<std::string, int> presses;
    // The counting handlers take the place of the real ones, so the buttons have no effect beyond
    // the map. Each lambda holds its own copy of the button pointer, but shares the map, which
    // outlives the steps.
    for (TButton* b : {form->Button1, form->Button2, form->Button3})
      b->SetOnClick([&presses, b](TObject*) { ++presses[b->Name()]; });
    // The window gets the focus for the first time here, and the form passes it to Start.
    form->RestoreFocus();
    for (const KeyStep& step : c.steps) {
      switch (step.kind) {
        case KeyStep::kDown:
        case KeyStep::kUp: {
          // KeyDown and KeyUp both say whether the form used the key, but the answer is checked
          // only for keys with Ctrl or Alt, which the form must leave alone.
          const bool used = step.kind == KeyStep::kDown ? form->KeyDown(step.key, step.shift) : form->KeyUp(step.key);
          if (step.shift.ctrl || step.shift.alt) {
            EXPECT_FALSE(used) << "a key with Ctrl or Alt was taken";
          }
          break;
        }
        case KeyStep::kAway:
          Backend().FocusAway();
          break;
        case KeyStep::kBack:
          // The same call as at the start, but now the form has an active control to return to, so
          // the focus goes there and not to Start.
          form->RestoreFocus();
          break;
      }
    }
    // The outer parentheses protect the commas from the macro. A button never clicked gets a zero
    // from the map's operator[].
    EXPECT_EQ((std::array{presses["Button1"], presses["Button2"], presses["Button3"]}), c.presses);
    // Stops the row here if nothing has the focus, as the next line would follow a null pointer.
    ASSERT_NE(Backend().focus, nullptr);
    EXPECT_EQ(Backend().focus->Name(), c.focus);
    // A press broken off by Tab or by another window must not leave its button looking held.
    for (TButton* b : {form->Button1, form->Button2, form->Button3}) EXPECT_FALSE(b->Down()) << b->Name();
  }
}

// A push button's whole press, as the platform reports it: the mouse on
// Start, Space through the form's keyboard, and the focus going elsewhere.
// After each step, whether Start shows down; a mouse press also says
// whether the button took it.
struct PressStep {
  enum Kind { kMouseDown, kMouseMove, kMouseUp, kSpaceDown, kSpaceUp, kAway, kFocusExit } kind;
  // The expected look of Start once the step is done.
  bool down;
  TMouseButton button = TMouseButton::Primary;
  // Whether the pointer is over the button; the Space and focus steps do not use it.
  bool inside = true;
  bool taken = true;
};
constexpr TMouseButton kPrimary = TMouseButton::Primary, kSecondary = TMouseButton::Secondary,
                       kMiddle = TMouseButton::Middle;
constexpr bool kIn = true, kOut = false, kShownDown = true, kShownUp = false;
// The last argument is false only for a mouse button that Start does not take, so most rows leave
// it out.
constexpr PressStep Push(TMouseButton b, bool inside, bool down, bool taken = true) {
  return {PressStep::kMouseDown, down, b, inside, taken};
}
// The primary button is filled in just to reach the field after it; MouseMove is given the place
// alone.
constexpr PressStep Drag(bool inside, bool down) { return {PressStep::kMouseMove, down, kPrimary, inside}; }
constexpr PressStep LetGo(TMouseButton b, bool inside, bool down) { return {PressStep::kMouseUp, down, b, inside}; }
constexpr PressStep SpaceDown(bool down) { return {PressStep::kSpaceDown, down}; }
constexpr PressStep SpaceUp(bool down) { return {PressStep::kSpaceUp, down}; }
constexpr PressStep FocusAway(bool down) { return {PressStep::kAway, down}; }
// The look is fixed as up, because the rows use this step before anything is pressed.
constexpr PressStep FocusOnExit() { return {PressStep::kFocusExit, kShownUp}; }

struct PressCase {
  const char* what;
  int clicks;         // of Start
  const char* focus;  // where the focus ends: a button, or "" for none
  std::vector<PressStep> steps;
};

// Two outcomes are easy to confuse. A secondary press on an idle button is not taken and the focus
// stays on Exit, but the same press while the primary holds the button is taken and has no effect.
// In both, letting the secondary go changes nothing.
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

// Feeds the mouse straight to the button but Space through the form, and holds both to the same
// table of looks, clicks and focus.
TEST_F(FormTest, AButtonsPressIsOneRuleForTheMouseAndSpace) {
  for (const PressCase& c : kPressCases) {
    SCOPED_TRACE(c.what);
    NewForm();
    form->CreateWidgets(Backend());
    int clicks = 0;
    form->Button1->SetOnClick([&](TObject*) { ++clicks; });
    // Space needs this, as the form sends keys to the focused button.
    form->RestoreFocus();
    auto& changes = WidgetOf(*form->Button1).changes;
    std::size_t shown = 0;  // changes of the look
    // The look before the first step, so that a first step which presses the button counts as a
    // change.
    bool down = false;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const PressStep& step = c.steps[i];
      // Steps are numbered from 1 in a failure.
      SCOPED_TRACE("step " + std::to_string(i + 1));
      switch (step.kind) {
        case PressStep::kMouseDown:
          EXPECT_EQ(form->Button1->MouseDown(step.button, step.inside), step.taken);
          break;
        case PressStep::kMouseMove: form->Button1->MouseMove(step.inside); break;
        case PressStep::kMouseUp: form->Button1->MouseUp(step.button, step.inside); break;
        case PressStep::kSpaceDown: EXPECT_TRUE(form->KeyDown(kSpace, {})); break;
        case PressStep::kSpaceUp: form->KeyUp(kSpace); break;
        case PressStep::kAway: Backend().FocusAway(); break;
        case PressStep::kFocusExit: form->Button2->SetFocus(); break;
      }
      EXPECT_EQ(form->Button1->Down(), step.down);
      // Held Space shows why steps and changes differ: three key-downs and a release are 4 steps
      // but 2 changes, so repeats must not tell the window again.
      if (step.down != down) ++shown;
      down = step.down;
      // For any step but the last the expected count is 0, which catches a click fired on the way
      // down.
      EXPECT_EQ(clicks, i + 1 == c.steps.size() ? c.clicks : 0) << "clicked before the press ended";
    }
    EXPECT_EQ(std::count(changes.begin(), changes.end(), TChange::Down), shown) << "the look told of other than its changes";
    EXPECT_EQ(Backend().focus ? Backend().focus->Name() : "", c.focus);
  }
}

// Where the focus goes when the window gets it back, and which control
// Tab reaches, when the controls change under the form.
struct FocusCase {
  const char* what;
  // The whole layout text, so that a row can change the tab order before the form is read.
  std::string layout;
  std::function<void(TForm1&)> act;
  const char* focus;  // after the window has the focus again
};

// The layout with Exit and Restart swapped in tab order but not in the
// order of the objects.
std::string RestartBeforeExit() {
  // The 9 is a temporary mark. First 3 becomes 9, then 4 becomes 3, then 9 becomes 4, and at no
  // point do the two lines read the same. Each search text is 17 characters long with its line
  // end, so a changed indent in the layout needs the number changed too.
  std::string text = EditedLayout("    TabOrder = 3\n", "    TabOrder = 9\n");
  text.replace(text.find("    TabOrder = 4\n"), 17, "    TabOrder = 3\n");
  text.replace(text.find("    TabOrder = 9\n"), 17, "    TabOrder = 4\n");
  return text;
}

// Each row reads the main window from a layout of its own.
using Focus = FormTest;

// Covers what the form remembers: the active control survives a loss of focus, gives way to the
// first button when hidden, and is forgotten when destroyed.
TEST_F(Focus, TheFormKeepsItsActiveControlAsControlsComeAndGo) {
  const FocusCase cases[] = {
      {"Tab follows the tab order, not the order of the objects", RestartBeforeExit(),
       [](TForm1& f) { f.KeyDown(TDialogKey::Tab, {}); }, "Button3"},
      {"the focus comes back to the active control", std::string(Unit1Layout()),
       [](TForm1& f) {
         // Tab makes Exit active, so coming back to Button2 cannot be mistaken for the default,
         // which is Button1.
         f.KeyDown(TDialogKey::Tab, {});
         Backend().FocusAway();
       },
       "Button2"},
      {"an active control hidden since gives the focus to the first", std::string(Unit1Layout()),
       [](TForm1& f) {
         f.KeyDown(TDialogKey::Tab, {});
         Backend().FocusAway();
         f.Button2->SetVisible(false);
       },
       "Button1"},
      {"an active control destroyed is forgotten", std::string(Unit1Layout()),
       [](TForm1& f) {
         f.KeyDown(TDialogKey::Tab, {});
         // An ASSERT inside a lambda leaves the lambda alone; the checks after act still run.
         ASSERT_EQ(f.ActiveControl(), f.Button2);
         // The member is nulled first and the old pointer deleted after. Deleting the focused
         // button has to drop both records of it, as the next two lines check.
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
    // Guards the starting point: the expected names below make sense only if each action begins on
    // Start.
    ASSERT_EQ(form->ActiveControl(), form->Button1) << "Start has the focus first";
    c.act(*form);
    form->RestoreFocus();
    ASSERT_NE(Backend().focus, nullptr);
    EXPECT_EQ(Backend().focus->Name(), c.focus);
    // The form's own record and the backend's focus are kept apart, so both are checked to name
    // the same control.
    EXPECT_EQ(form->ActiveControl(), Backend().focus);
  }
}

}  // namespace
