// The application object: Exit and the close request, start-up and
// shutdown, the form's window shown only by Run, and the event dispatch.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"

using namespace vcl;

namespace {

using Application = HeadlessTest;

TEST_F(Application, ExitAndTheCloseRequestEndTheRunThroughTheMainForm) {
  vcl::Application->CreateForm(Form1);
  ASSERT_NE(Form1, nullptr);
  ASSERT_EQ(vcl::Application->MainForm(), Form1);
  Form1->Button2->Click();
  EXPECT_EQ(Backend().quits, 1);
  Form1->Close();  // what the window's close box does
  EXPECT_EQ(Backend().quits, 2);
  EXPECT_EQ(vcl::Application->Run(), 0);
  EXPECT_EQ(Backend().runs, 1);
  EXPECT_EQ(vcl::Application->MainForm(), nullptr) << "the run frees its windows";
  EXPECT_TRUE(Backend().startup_errors.empty());
}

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
  broken.CreateForm(bad);
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(broken.MainForm(), nullptr);
  ASSERT_EQ(Backend().startup_errors.size(), 1u);
  EXPECT_EQ(Backend().startup_errors[0], "layout line 2: Form1 (TForm1) has no property Colour");
  EXPECT_EQ(broken.Run(), 1);
  EXPECT_EQ(Backend().runs, 1);
}

TEST_F(Application, APlatformThatCannotStartStopsStartUpBeforeAnyWindow) {
  const struct {
    std::function<void()> fail;
    const char* reported;
  } cases[] = {
      {[] { throw std::runtime_error("cannot open the display :7"); }, "cannot open the display :7"},
      {[] { throw std::bad_alloc(); }, "not enough memory to start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    FreshBackend().on_initialize = c.fail;
    TApplication app(Backend());
    app.Initialize();
    TForm1* form = nullptr;
    app.CreateForm(form);
    EXPECT_EQ(form, nullptr) << "a form was made on a platform that did not start";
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
    FreshBackend().on_create = [&](TControl& control) {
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

using Dispatch = HeadlessTest;

TEST_F(Dispatch, AnExceptionFromAHandlerIsShownAndGoesNoFurther) {
  TButton button(nullptr);
  int calls = 0;
  button.SetOnClick([&](TObject* sender) {
    EXPECT_EQ(sender, &button);
    ++calls;
    if (calls == 1) throw std::runtime_error("Не удалось");
    if (calls == 2) throw std::bad_alloc();
    throw 42;
  });
  for (int i = 0; i < 3; ++i) EXPECT_NO_THROW(button.Click());
  ASSERT_EQ(Backend().messages.size(), 3u);
  EXPECT_EQ(Backend().messages[0], ": Не удалось");
  EXPECT_EQ(Backend().messages[1], ": Недостаточно памяти") << "a type name in English is no message";
  EXPECT_EQ(Backend().messages[2], ": Unknown exception");
}

}  // namespace
