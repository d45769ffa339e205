// Shared helpers for the unit tests: the headless backend, fresh for each
// test and each row of a table, and the main window built from the embedded
// layout.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Unit1.h"
#include "headless/headless.h"
#include "vcl/system.h"

inline vcl::headless::THeadlessBackend& Backend() { return vcl::headless::Headless(); }

// A headless backend that remembers nothing of an earlier test.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { FreshBackend(); }

  // Forgets what the backend recorded and every setting a test gave it, for
  // a row of a table that must not see the rows before it.
  static vcl::headless::THeadlessBackend& FreshBackend() { return Backend() = vcl::headless::THeadlessBackend(); }

  // What the control's window has been told, once its widgets are made.
  static vcl::headless::THeadlessWidget& WidgetOf(const vcl::TControl& control) {
    return static_cast<vcl::headless::THeadlessWidget&>(*control.Widget());
  }
};

// A fresh main window at 96 DPI on a headless backend whose clock the test
// sets.
class FormTest : public HeadlessTest {
 protected:
  void SetUp() override { NewForm(); }
  void TearDown() override { DropForm(); }

  // The main window made again, from the given layout, on a fresh backend:
  // each row of a table starts from where a test starts.
  void NewForm(std::string_view layout = Unit1Layout()) {
    DropForm();
    FreshBackend();
    form = std::make_unique<TForm1>(nullptr, layout);
    Form1 = form.get();
  }

  // One press of Start at the given clock reading.
  void PressStart(std::uint32_t reading) {
    Backend().clock = reading;
    form->Button1->Click();
  }

  std::unique_ptr<TForm1> form;

 private:
  void DropForm() {
    Form1 = nullptr;
    form.reset();
  }
};

// The embedded layout with one piece of text replaced; the piece must occur.
inline std::string EditedLayout(std::string_view from, std::string_view to) {
  std::string text(Unit1Layout());
  const auto at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "layout has no '" << from << "'";
  else text.replace(at, from.size(), to);
  return text;
}
