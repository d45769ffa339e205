// Shared helpers for the unit tests: the headless backend reset between
// tests, and the main window built from the embedded layout.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Unit1.h"
#include "headless/headless.h"
#include "vcl/system.h"

inline vcl::headless::THeadlessBackend& Backend() { return vcl::headless::Headless(); }

// A fresh main window at 96 DPI on a headless backend whose clock the test
// sets.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Backend() = vcl::headless::THeadlessBackend();
    form = std::make_unique<TForm1>(nullptr);
    Form1 = form.get();
  }
  void TearDown() override {
    Form1 = nullptr;
    form.reset();
  }

  // One press of Start at the given clock reading.
  void PressStart(std::uint32_t reading) {
    Backend().clock = reading;
    form->Button1->Click();
  }

  std::unique_ptr<TForm1> form;
};

// The embedded layout with one piece of text replaced; the piece must occur.
inline std::string EditedLayout(std::string_view from, std::string_view to) {
  std::string text(Unit1Layout());
  const auto at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "layout has no '" << from << "'";
  else text.replace(at, from.size(), to);
  return text;
}
