// The fixture that every scenario runs in: the program started on a desktop
// of its own, its window looked at as frames of the game, and the presses
// that the scenarios share.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "capabilities.h"
#include "desktop.h"
#include "frame.h"
#include "geometry.h"
#include "process.h"
#include "program.h"
#include "run.h"
#include "wine_session.h"

namespace e2e {

using namespace std::chrono_literals;

// Deadlines: far beyond what the program needs, even emulated on a busy
// machine; a check that meets its state sooner goes on at once.
constexpr auto kDeadline = 20s;
constexpr auto kStartDeadline = 60s;

// The fixture's helpers are public, for the tables of cases that use them.
class Program : public ::testing::Test {
 public:
  // Each member has an initialiser, so that a designated one may leave it
  // out without a warning.
  struct Options {
    int server_dpi = 96;                // the X screen's physical density
    std::string resources = {};         // X resources, as a desktop sets them
    std::vector<std::string> env = {};  // NAME=VALUE for the program
    std::string shell = {};             // a shell script that runs the program as "$@"
  };

  // Why this program cannot run a scenario with these needs on this
  // desktop; nullopt if it can. Whether clicks land, where that is in
  // doubt, is tried once per run with presses held on Start.
  static std::optional<std::string> Cannot(std::initializer_list<TNeed> needs) {
    for (TNeed need : needs)
      if (need != TNeed::ClicksLand)
        if (auto why = WhyNot(g_run.program, g_run.desktop, g_run.client, need)) return why;
    if (std::find(needs.begin(), needs.end(), TNeed::ClicksLand) == needs.end()) return std::nullopt;
    std::optional<bool> tried;
    if (ClicksInDoubt(g_run.program, g_run.desktop)) tried = ClicksLandHere();
    return WhyNot(g_run.program, g_run.desktop, g_run.client, TNeed::ClicksLand, tried);
  }

  // Starts the program and waits for its first frame. `dpi` is the density
  // it is expected to scale to; under Wine that is the prefix's setting.
  // Under Wine the prefix is given `wine_dpi`, which is `dpi` unless the
  // scenario says otherwise.
  void Start(int dpi = 96) { Start(dpi, {.server_dpi = dpi}); }
  void Start(int dpi, const Options& options, std::optional<int> wine_dpi = std::nullopt) {
    geometry = TGeometry(dpi);
    program.reset();
    // The desktop before goes first: two compositors at once, each with
    // its Xwayland, are twice the load on a small machine, for nothing.
    server.reset();
    if (OnWine(g_run.program)) wine_.End();
    server = std::make_unique<TDesktopSession>(options.server_dpi, g_run.desktop, g_run.client, g_run.devices,
                                               TDesktopOptions{.scale = g_run.scale});
    if (!options.resources.empty()) server->SetResources(options.resources);
    if (OnWine(g_run.program))
      if (auto why = wine_.Start(wine_dpi.value_or(dpi))) FAIL() << *why;
    std::vector<std::string> command = g_run.command;
    if (!options.shell.empty()) command.insert(command.begin(), {"sh", "-c", options.shell, "sh"});
    program = std::make_unique<TProgram>(*server, command, "Цветолов", options.env);
    ASSERT_TRUE(WaitFor(
        [&](const TFrame& f) { return FirstFrameShown(f, *program, geometry); },
        kStartDeadline))
        << "the first frame never showed four white circles, an empty move text and the buttons' captions, "
           "with every window painted";
    released = {Look(geometry.start), Look(geometry.restart), Look(geometry.exit)};
  }

  void SetUp() override {
    if (!g_run.unavailable.empty()) GTEST_SKIP() << g_run.unavailable;
  }

  void TearDown() override {
    program.reset();
    if (OnWine(g_run.program)) {
      wine_.End();
      if (auto why = wine_.SetDpi(96)) ADD_FAILURE() << *why;
    }
  }

  TFrame Frame() const { return FrameOf(*program, geometry); }

  // Waits for a frame that `whole` accepts; the last frame read, which is
  // the one accepted unless the time ran out, is kept in `last`.
  bool WaitFor(const std::function<bool(const TFrame&)>& whole, std::chrono::milliseconds timeout = kDeadline) {
    return WaitForFrame(*program, geometry, whole, timeout, last);
  }

  void Press(const TBox& b) { program->Click(b.mid_x(), b.mid_y()); }

  std::vector<Rgb> Look(const TBox& b) const { return program->Pixels(b.left, b.top, b.width, b.height); }

  // A press held on a button, then taken off it and let go, which presses
  // nothing. Held on a button that no input before it pressed, it is a
  // barrier: the button looks pressed only once the program has worked off
  // every input sent before. `look` is the button's look, not pressed. A
  // failure says which half it was.
  testing::AssertionResult HeldAndDraggedOff(const TBox& b, const std::vector<Rgb>& look,
                                             std::chrono::milliseconds timeout = kDeadline) {
    const bool pressed = HoldUntilPressed(*program, b, look, timeout);
    program->MovePointer(geometry.client_width - 4, geometry.client_height - 4);
    program->ButtonUp();
    if (!pressed) return testing::AssertionFailure() << "the button held never looked pressed";
    if (!WaitUntil([&] { return !LooksPressed(look, Look(b)); }, kDeadline))
      return testing::AssertionFailure() << "the button, let go off it, never looked released again";
    return testing::AssertionSuccess();
  }

  // One press of Start from four white circles, then Restart: it must paint
  // exactly one circle in a move colour, always the same for the same text,
  // and Restart must whiten it and leave the text (if known: one not yet
  // known may have been caught on its way). The text is learnt as Restart
  // leaves it, with the move that Start painted.
  void PressAndRestart(TMoves& moves) {
    Press(geometry.start);
    ASSERT_TRUE(WaitFor([&](const TFrame& f) { return moves.WholeFromWhite(f); }))
        << "Start did not paint one circle in a move colour with a text of its own: " << last.Describe();
    const TMove move = *OnePainted(last);
    const auto named = moves.Of(last.label);
    const auto label = last.label;
    Press(geometry.restart);
    ASSERT_TRUE(WaitFor([&](const TFrame& f) {
      return f.AllWhite() && !f.Blank() && (named ? f.label == label : moves.Fits(f.label, move));
    }))
        << "Restart did not whiten the circles and keep the text: " << last.Describe();
    moves.Learn(last.label, move);
  }

  // One press of Start, from a frame whose text is a move seen before: the
  // move its new text names changes the one circle it names. A press that
  // calls the move already shown changes nothing, and then nothing changes
  // for a stated time once the press has been taken.
  void PressAndExpectItsMove(const TMoves& moves, TFrame& before) {
    const auto taken = std::chrono::steady_clock::now();
    const auto b = geometry.start;
    ASSERT_TRUE(HoldUntilPressed(*program, b, released.start, kDeadline)) << "Start never looked pressed";
    program->ButtonUp();
    std::optional<std::chrono::steady_clock::time_point> let_go;
    ASSERT_TRUE(WaitFor([&](const TFrame& f) {
      if (!let_go && !LooksPressed(released.start, Look(b))) let_go = std::chrono::steady_clock::now();
      if (f != before) return moves.WholeAfter(before, f);
      return let_go && std::chrono::steady_clock::now() - *let_go >= kRepeatQuiet;
    })) << "a press did not paint the circle its text names, and only that: "
        << last.Describe() << " after " << before.Describe() << ", "
        << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - taken).count()
        << " ms";
    before = last;
  }
  static constexpr auto kRepeatQuiet = 2s;

  TGeometry geometry{96};
  std::unique_ptr<TDesktopSession> server;
  std::unique_ptr<TProgram> program;
  TFrame last;
  // How each button looks released, from the first frame: a look taken
  // later may be one the program has not painted yet.
  struct {
    std::vector<Rgb> start, restart, exit;
  } released;

 private:
  static bool ClicksLandHere();
  TWineSession wine_{g_run.wine};
};

}  // namespace e2e
