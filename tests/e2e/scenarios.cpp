// The program as a person uses it: started, clicked, typed at, looked at and
// closed, through a real X server. The same scenarios run for every way of
// starting the program (natively, or under Wine) and on every desktop; what
// a pairing of the two cannot do is skipped with the reason its record
// gives. Every check waits, up to a deadline, for the state that its action
// must bring.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <thread>

#include "capabilities.h"
#include "fixture.h"
#include "frame.h"
#include "geometry.h"
#include "process.h"
#include "program.h"
#include "run.h"

using namespace std::chrono_literals;
using namespace e2e;

namespace {

// The command that starts another Windows program the way the program is
// started: the same launcher.
std::vector<std::string> UnderLauncher(std::vector<std::string> tail) {
  std::vector<std::string> command(g_run.command.begin(), g_run.command.end() - 1);
  command.insert(command.end(), tail.begin(), tail.end());
  return command;
}

// A frame that one press of Start from four white circles may bring, when
// no move is known yet.
bool ShowsAMove(const TFrame& f) { return TMoves().WholeFromWhite(f); }

TEST_F(Program, StartsWithAnEmptyMoveTextAndFourWhiteCirclesOutlinedInBlack) {
  Start();
  EXPECT_EQ(program->client_width(), geometry.client_width);
  EXPECT_EQ(program->client_height(), geometry.client_height);
  const Rgb face = program->Pixel(5, 5);
  for (Rgb p : Frame().label) ASSERT_EQ(p, face) << "the move text is not empty";
  for (const auto& c : geometry.circles) {
    const int across = std::min(c.width, c.height);
    EXPECT_EQ(program->Pixel(c.cx(), c.cy()), kWhite);
    EXPECT_EQ(program->Pixel(c.left, c.cy()), kBlack) << "outline at the circle's left";
    EXPECT_EQ(program->Pixel(c.cx(), c.top), kBlack) << "outline at the circle's top";
    EXPECT_EQ(program->Pixel(c.left + across - 1, c.cy()), kBlack) << "outline at the circle's right";
    EXPECT_EQ(program->Pixel(c.left + c.width - 1, c.cy()), program->Pixel(c.left - 2, c.cy()))
        << "the box's last column is empty";
    EXPECT_NE(program->Pixel(c.left + 3, c.top + 3), kWhite) << "the box's corner is not filled";
  }
}

// Every press, from four white circles, paints exactly one circle in one of
// the move colours; one label text always goes with one circle and colour,
// and over many presses all sixteen moves turn up. Without Restart, a press
// changes only the circle its text names.
TEST_F(Program, EachPressPaintsTheCircleAndColourThatItsTextNames) {
  if (auto why = Cannot({TNeed::ClicksLand, TNeed::EveryDesktopTime})) GTEST_SKIP() << *why;
  Start();
  TMoves moves;
  for (int n = 0; n < 200; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NO_FATAL_FAILURE(PressAndRestart(moves));
  }
  ASSERT_EQ(moves.size(), 16u) << "not every move turned up twice in 200 presses";
  EXPECT_EQ(moves.Distinct().size(), 16u) << "two texts paint the same move";

  auto before = Frame();
  for (int n = 0; n < 30; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NO_FATAL_FAILURE(PressAndExpectItsMove(moves, before));
  }
}

// 10,000 presses of Start at full speed, with Restart after every tenth:
// bursts of a hundred presses sent without waiting for the program, which
// must keep up; its last frame shows its last move, and it holds no more
// memory than after the first hundred. (After each burst the program
// works off its backlog, so that thousands of queued clicks are not
// mistaken for memory that the presses keep.)
TEST_F(Program, SoakOfTenThousandPresses) {
  if (auto why = Cannot({TNeed::ClicksLand, TNeed::LongRun})) GTEST_SKIP() << *why;
  Start();
  TMoves moves;
  for (int n = 0; moves.size() < 16; ++n) {  // learn every text's move
    ASSERT_LT(n, 1000) << "not every move turned up twice";
    ASSERT_NO_FATAL_FAILURE(PressAndRestart(moves));
  }
  // Exit, which no burst presses, held after a burst looks pressed once the
  // program has worked the burst off.
  auto burst = [&](int first) {
    for (int n = first; n < first + 100; ++n) {
      Press(geometry.start);
      if (n % 10 == 9 && n + 1 < 10000) Press(geometry.restart);
    }
    return HeldAndDraggedOff(geometry.exit, released.exit);
  };
  ASSERT_TRUE(burst(0)) << "the program did not keep up with the first hundred presses";
  const long baseline_kb = program->ResidentKb();
  for (int first = 100; first < 10000; first += 100)
    ASSERT_TRUE(burst(first)) << "the program did not keep up after " << first << " presses";
  // The last press was Start: its text names a circle that shows its colour.
  EXPECT_TRUE(WaitFor([&](const TFrame& f) {
    const auto shown = moves.Of(f.label);
    return shown && f.circles[shown->first] == shown->second;
  })) << "the last frame does not show a move: "
      << last.Describe();
  const long after_kb = program->ResidentKb();
  std::printf("resident memory: %ld KB after 100 presses, %ld KB after 10000\n", baseline_kb, after_kb);
  EXPECT_LE(after_kb, std::max(baseline_kb + baseline_kb / 100, baseline_kb + 256)) << "memory grew with presses";
  // And it still answers at once.
  Press(geometry.restart);
  ASSERT_TRUE(WaitFor([](const TFrame& f) { return f.AllWhite(); })) << "no longer answers Restart";
  ASSERT_NO_FATAL_FAILURE(PressAndRestart(moves));
}

// A game from start to Exit in one run, for the sanitizer and leak checks:
// two hundred presses of Start sent at once leave a move shown, Restart
// whitens it, and the process ends with code 0 and nothing reported.
TEST_F(Program, AFullGameEndsCleanly) {
  if (auto why = Cannot({TNeed::ClicksLand})) GTEST_SKIP() << *why;
  Start();
  for (int n = 0; n < 200; ++n) Press(geometry.start);
  ASSERT_TRUE(WaitFor([](const TFrame& f) { return f.Painted() > 0 && f.InMoveColours() && !f.Blank(); }, 120s))
      << "two hundred presses of Start showed no move: " << last.Describe();
  Press(geometry.restart);
  ASSERT_TRUE(WaitFor([](const TFrame& f) { return f.AllWhite() && !f.Blank(); }, 120s))
      << "Restart did not whiten the circles and keep a text: " << last.Describe();
  Press(geometry.exit);
  EXPECT_EQ(program->WaitExit(60s), 0);
}

// Only the primary mouse button presses a button, as push buttons do on
// every platform: a middle or a secondary click on Start paints nothing, and
// on Exit closes nothing. A press held on Restart after them looks pressed
// only once they have been taken; then nothing has changed.
TEST_F(Program, OnlyThePrimaryMouseButtonPressesAButton) {
  if (auto why = Cannot({TNeed::ClicksLand, TNeed::EveryDesktopTime})) GTEST_SKIP() << *why;
  Start();
  const auto first = Frame();
  for (unsigned button : {2u, 3u}) {
    program->Click(geometry.start.mid_x(), geometry.start.mid_y(), button);
    program->Click(geometry.exit.mid_x(), geometry.exit.mid_y(), button);
  }
  ASSERT_TRUE(HeldAndDraggedOff(geometry.restart, released.restart))
      << "the program did not take a press held on Restart after the clicks";
  ASSERT_TRUE(program->Running()) << "a middle or a secondary click on Exit closed the window";
  EXPECT_EQ(Frame(), first) << "a middle or a secondary click on Start pressed it";
  Press(geometry.start);
  EXPECT_TRUE(WaitFor([&](const TFrame& f) { return ShowsAMove(f); }))
      << "the primary button did not press Start: " << last.Describe();
  Press(geometry.exit);
  EXPECT_EQ(program->WaitExit(kDeadline), 0);
}

// Every way there is to close the window ends the program with code 0,
// and the program has said nothing; each way this pairing cannot take is
// one its record refuses, saying why.
TEST_F(Program, EveryWayToCloseEndsTheProgramWithCodeZero) {
  const struct Route {
    const char* what;
    std::vector<TNeed> needs;
    std::function<void(Program&)> close;
  } routes[] = {
      {"Exit clicked", {TNeed::ClicksLand}, [](Program& t) { t.Press(t.geometry.exit); }},
      {"Tab to Exit, then Space", {},
       [](Program& t) {
         t.program->Key("Tab");
         t.program->Key("space");
       }},
      {"the window manager's close request", {}, [](Program& t) { t.program->RequestClose(); }},
      {"Alt+F4", {TNeed::WindowKeys},
       [](Program& t) { t.program->Key("F4", {"Alt_L"}); }},
      {"the window menu's Close: Alt+Space, then C", {TNeed::WindowMenu},
       [](Program& t) {
         const std::size_t shown = t.program->TopLevelsShown();
         t.program->Key("space", {"Alt_L"});
         ASSERT_TRUE(WaitUntil([&] { return t.program->TopLevelsShown() > shown; }, kDeadline))
             << "Alt+Space opened no window menu";
         t.program->Key("c");
       }},
      {"WM_CLOSE", {TNeed::WindowsMessages},
       [](Program&) { ASSERT_EQ(RunCommand(UnderLauncher({g_run.helper, "--close"}), 60s), 0); }},
  };
  // Each route either ran and ended the program, with its exit code, or
  // was refused by the record, with its reason.
  struct Outcome {
    std::optional<std::string> refused;
    std::optional<int> code;
    std::string said;  // on its standard error
  };
  // Where the program's standard error is to be quiet, it goes to a file.
  const auto quiet = Cannot({TNeed::QuietStderr});
  if (quiet) std::printf("not here: a quiet standard error: %s\n", quiet->c_str());
  const std::string said = testing::TempDir() + "tsvetolov-stderr-" + std::to_string(getpid());
  const Options options = quiet ? Options{} : Options{.shell = "exec \"$@\" 2>'" + said + "'"};
  std::vector<Outcome> outcomes;
  for (const Route& route : routes) {
    SCOPED_TRACE(route.what);
    Outcome& outcome = outcomes.emplace_back();
    for (TNeed need : route.needs)
      if (!outcome.refused) outcome.refused = Cannot({need});
    if (outcome.refused) {
      std::printf("not here: %s: %s\n", route.what, outcome.refused->c_str());
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(Start(96, options));
    program->Key("space");  // Start has the focus: a game under way
    ASSERT_TRUE(WaitFor([](const TFrame& f) { return ShowsAMove(f); }))
        << "Space on Start showed no move: " << last.Describe();
    route.close(*this);
    outcome.code = program->WaitExit(kDeadline);
    if (!quiet) outcome.said = ReadFile(said);
  }
  std::filesystem::remove(said);
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(routes[i].what);
    if (outcomes[i].refused)
      EXPECT_NE(*outcomes[i].refused, "") << "refused by the record without a reason";
    else
      EXPECT_EQ(outcomes[i].code, 0) << "a route this pairing can do did not end the program with code 0";
    if (!quiet) {
      EXPECT_EQ(outcomes[i].said, "") << "the program spoke on its standard error";
    }
  }
}

// At an output's scale the window keeps the layout's size in the desktop's
// logical pixels and is drawn at the scale: blown up instead, each logical
// pixel would be one colour over its block of the output's pixels.
TEST_F(Program, AnOutputsScaleDrawsTheWindowFinerNotLarger) {
  if (g_run.scale == 1) GTEST_SKIP() << "the output's scale is 1 here: a logical pixel is one of the output's";
  Start();
  EXPECT_EQ(program->client_width(), geometry.client_width);
  EXPECT_EQ(program->client_height(), geometry.client_height);
  ASSERT_EQ(program->scale(), g_run.scale);
  const auto s = static_cast<std::size_t>(g_run.scale), w = static_cast<std::size_t>(geometry.client_width),
             h = static_cast<std::size_t>(geometry.client_height);
  const auto output = program->DevicePixels(0, 0, geometry.client_width, geometry.client_height);
  std::size_t fine = 0;  // blocks with an edge inside them
  for (std::size_t y = 0; y < h; ++y)
    for (std::size_t x = 0; x < w; ++x) {
      const std::size_t at = y * s * w * s + x * s;
      if (output[at] != output[at + 1]) ++fine;
    }
  if (fine < 1000) program->SaveScreenshot(testing::TempDir() + "tsvetolov-scale.png");
  EXPECT_GE(fine, 1000u) << "blown up, not drawn at scale " << s << "; see " << testing::TempDir()
                         << "tsvetolov-scale.png";
  // The outlines as the scale-1 window's, at that size: the layout's width
  // in logical pixels, each the scale's device pixels across.
  const std::size_t line = s * static_cast<std::size_t>(geometry.outline);
  const auto at = [&](std::size_t x, std::size_t y) { return output[y * s * w + x]; };
  for (const auto& circle : geometry.circles) {
    const std::size_t y = static_cast<std::size_t>(circle.cy()) * s, left = static_cast<std::size_t>(circle.left) * s,
                      right = static_cast<std::size_t>(circle.left + std::min(circle.width, circle.height)) * s - 1;
    for (std::size_t i = 0; i < line; ++i) {
      EXPECT_EQ(at(left + i, y), kBlack) << "the left outline thinner than " << line << " of the output's pixels";
      EXPECT_EQ(at(right - i, y), kBlack) << "the right outline thinner than " << line << " of the output's pixels";
    }
    EXPECT_NE(at(left + line, y), kBlack) << "the left outline wider than " << line << " of the output's pixels";
    EXPECT_NE(at(right - line, y), kBlack) << "the right outline wider than " << line << " of the output's pixels";
  }
}

// The keyboard works the buttons as in a dialog: Start has the focus at
// first; Tab and Shift+Tab, and the arrows, move it round Start, Exit and
// Restart; Space and Enter press the focused button; Escape does nothing.
// Each row is a game of its own; each step says what its keys must do.
TEST_F(Program, TheKeyboardWorksTheButtonsInTabOrder) {
  enum class TEffect { Paints, Whitens, Nothing, Exits };
  struct Step {
    std::vector<std::vector<const char*>> keys;  // each key, after the modifiers held with it
    TEffect effect;
    const char* what;
  };
  const struct {
    const char* what;
    std::vector<Step> steps;
  } games[] = {
      {"Tab, Space and Enter",
       {{{{"space"}}, TEffect::Paints, "Space on Start, focused from the beginning"},
        {{{"Escape"}}, TEffect::Nothing, "Escape"},
        {{{"Tab"}, {"Tab"}, {"space"}}, TEffect::Whitens, "Tab, Tab to Restart, Space"},
        {{{"Tab"}, {"Return"}}, TEffect::Paints, "Tab to Start, Enter"},
        {{{"Shift_L", "Tab"}, {"Return"}}, TEffect::Whitens, "Shift+Tab back to Restart, Enter"},
        {{{"Tab"}, {"Tab"}, {"Return"}}, TEffect::Exits, "Tab, Tab to Exit, Enter"}}},
      {"the arrow keys",
       {{{{"Down"}, {"Right"}, {"Right"}, {"space"}}, TEffect::Paints, "Down to Exit, Right to Restart, Right round to Start"},
        {{{"Left"}, {"space"}}, TEffect::Whitens, "Left from Start round to Restart"},
        {{{"Up"}, {"Return"}}, TEffect::Exits, "Up from Restart to Exit"}}},
  };
  for (const auto& game : games) {
    SCOPED_TRACE(game.what);
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Step& step : game.steps) {
      SCOPED_TRACE(step.what);
      const auto before = Frame();
      for (const auto& key : step.keys)
        program->Key(key.back(), std::vector<const char*>(key.begin(), key.end() - 1));
      switch (step.effect) {
        case TEffect::Paints:
          ASSERT_TRUE(WaitFor([](const TFrame& f) { return ShowsAMove(f); })) << last.Describe();
          break;
        case TEffect::Whitens:
          ASSERT_TRUE(WaitFor([](const TFrame& f) { return f.AllWhite() && !f.Blank(); })) << last.Describe();
          break;
        case TEffect::Nothing:
          // Nothing to wait for: the window stays, and its circles, for a
          // stated time. (Its text may still be on its way from the step
          // before.)
          ASSERT_EQ(program->WaitExit(500ms), std::nullopt) << "the window closed";
          ASSERT_EQ(Frame().circles, before.circles);
          break;
        case TEffect::Exits: ASSERT_EQ(program->WaitExit(kDeadline), 0); break;
      }
    }
  }
}

// A push button takes a held key as on Windows: Space shows it pressed and
// presses it once, on release, however long it is held; Enter presses it
// at once and again with every repeat of the key.
TEST_F(Program, AHeldSpacePressesOnceOnReleaseAndAHeldEnterRepeats) {
  if (auto why = Cannot({TNeed::EveryDesktopTime})) GTEST_SKIP() << *why;
  Start();
  const auto first = Frame();
  program->KeyDown("space");
  ASSERT_TRUE(WaitUntil([&] { return LooksPressed(released.start, Look(geometry.start)); }, kDeadline))
      << "Start did not look plainly pressed while Space was held";
  // Held for a stated time: it presses nothing until it is let go.
  const auto until = std::chrono::steady_clock::now() + 2s;
  int changes = 0;
  while (std::chrono::steady_clock::now() < until) {
    if (Frame() != first) ++changes;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(changes, 0) << "a held Space pressed Start before it was let go";
  program->KeyUp("space");
  ASSERT_TRUE(WaitFor([](const TFrame& f) { return ShowsAMove(f); }))
      << "letting Space go did not press Start: " << last.Describe();
  auto label = last.label;
  EXPECT_TRUE(WaitUntil([&] { return !LooksPressed(released.start, Look(geometry.start)); }, kDeadline))
      << "Start still looks pressed";

  program->KeyDown("Return");
  int presses = 0;
  const auto enter_until = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < enter_until) {
    const auto now = Frame().label;
    if (now != label) ++presses, label = now;
    std::this_thread::sleep_for(5ms);
  }
  program->KeyUp("Return");
  std::printf("a held Space: %d frames changed in 2 s; a held Enter: %d new move texts seen in 2 s\n", changes,
              presses);
  EXPECT_GE(presses, 3) << "a held Enter did not go on pressing Start";
}

TEST_F(Program, TwoCopiesRunIndependently) {
  if (auto why = Cannot({TNeed::ClicksLand, TNeed::MovedOnRequest, TNeed::EveryDesktopTime})) GTEST_SKIP() << *why;
  Start();
  TProgram second(*server, g_run.command, "Цветолов");
  // Side by side, wherever a window manager placed them; clicked only once
  // both are where they were asked to go, so that the program has the
  // move before the click.
  program->Move(0, 0);
  second.Move(640, 300);
  ASSERT_TRUE(WaitUntil([&] { return program->Position().first < 100 && second.Position().first >= 640; }, kDeadline))
      << "the copies were not moved side by side: " << program->Position().first << " and "
      << second.Position().first;
  Press(geometry.start);
  ASSERT_TRUE(WaitFor([](const TFrame& f) { return ShowsAMove(f); })) << last.Describe();
  const auto second_frame = FrameOf(second, geometry);
  EXPECT_TRUE(second_frame.AllWhite() && second_frame.Blank()) << "a press in one copy showed in the other";
  Press(geometry.exit);
  EXPECT_EQ(program->WaitExit(kDeadline), 0);
  EXPECT_TRUE(second.Running()) << "closing one copy ended the other";
  second.RequestClose();
  EXPECT_EQ(second.WaitExit(kDeadline), 0);
}

// Resizing the window, and under a window manager maximising it as a user
// would (EWMH), moves nothing inside: the frame comes back as it was.
TEST_F(Program, ResizingTheWindowMovesNothing) {
  if (auto why = Cannot({TNeed::ClicksLand})) GTEST_SKIP() << *why;
  Start();
  Press(geometry.start);
  ASSERT_TRUE(WaitFor([](const TFrame& f) { return ShowsAMove(f); })) << last.Describe();
  const auto frame = last;
  program->Resize(900, 700);
  ASSERT_TRUE(WaitUntil([&] { return program->client_width() == 900; }, kDeadline));
  EXPECT_TRUE(WaitFor([&](const TFrame& f) { return f == frame; })) << "enlarging moved something: " << last.Describe();
  program->Resize(300, 200);
  ASSERT_TRUE(WaitUntil([&] { return program->client_width() == 300; }, kDeadline));
  const auto left_hand = geometry.circles[0];  // the one circle still inside
  EXPECT_TRUE(WaitUntil([&] { return program->Pixel(left_hand.cx(), left_hand.cy()) == frame.circles[0]; }, kDeadline))
      << "the left-hand circle moved";
  if (auto why = Cannot({TNeed::Maximized})) {
    std::printf("not here: maximising: %s\n", why->c_str());
  } else {
    program->Maximize();
    ASSERT_TRUE(WaitUntil([&] { return program->client_width() > 900; }, kDeadline)) << "the window was not maximised";
    EXPECT_TRUE(WaitFor([&](const TFrame& f) { return f == frame; }))
        << "maximising moved something: " << last.Describe();
  }
}

// The whole layout follows the density that the desktop gives: the client
// area, the four circles in their scaled places with their outline as
// wide as the layout's lengths scale it, and Start and Restart
// pressed where they now stand. The density comes from the X screen's own
// (under Wine: from the prefix, which Wine reads instead), or from the
// desktop's setting Xft.dpi, whatever the screen's. A density that no
// screen has leaves the layout as designed, wherever it comes from. The
// toolkit's own scaling, asked for in the environment, scales nothing a
// second time.
TEST_F(Program, TheDesktopsDensityScalesTheWholeLayout) {
  if (auto why = Cannot({TNeed::ClicksLand, TNeed::EveryDesktopTime})) GTEST_SKIP() << *why;
  const std::vector<std::string> toolkit_scaling = {"QT_SCALE_FACTOR=2", "QT_ENABLE_HIGHDPI_SCALING=1",
                                                     "QT_SCREEN_SCALE_FACTORS=1.5", "QT_FONT_DPI=192"};
  const struct {
    const char* what;
    TNeed need;
    int given, dpi;
    std::vector<std::string> env = {};
  } cases[] = {
      {"a screen of 144 dpi", TNeed::ScreenDensity, 144, 144},
      {"Xft.dpi 120", TNeed::ResourceDensity, 120, 120},
      {"Xft.dpi 144", TNeed::ResourceDensity, 144, 144},
      {"Xft.dpi 192", TNeed::ResourceDensity, 192, 192},
      {"Xft.dpi 144, and the toolkit's scaling asked for", TNeed::ResourceDensity, 144, 144, toolkit_scaling},
      {"a screen of 96 dpi, and the toolkit's scaling asked for", TNeed::ScreenDensity, 96, 96, toolkit_scaling},
      // A screen far too dense, as xrandr --fbmm makes it, or LogPixels
      // under Wine; not so dense that Wine's own window frame, which
      // follows it, no longer fits the screen.
      {"a screen of 1200 dpi", TNeed::ScreenDensity, 1200, 96},
      {"a screen of 10 dpi", TNeed::ScreenDensity, 10, 96},
      {"Xft.dpi 5000", TNeed::ResourceDensity, 5000, 96},
  };
  int tried = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (auto why = Cannot({c.need})) {
      std::printf("not here: %s: %s\n", c.what, why->c_str());
      continue;
    }
    ++tried;
    Options options{.server_dpi = c.given, .env = c.env};
    if (c.need == TNeed::ResourceDensity)
      options = {.resources = "Xft.antialias:\t1\nXft.dpi:\t" + std::to_string(c.given) + "\n", .env = c.env};
    ASSERT_NO_FATAL_FAILURE(Start(c.dpi, options, c.given));
    if (c.given != c.dpi && Cannot({TNeed::SizeAtAnyDensity})) {
      // The layout inside stays.
      EXPECT_GE(program->client_width(), geometry.client_width);
      EXPECT_GE(program->client_height(), geometry.client_height);
    } else {
      EXPECT_EQ(program->client_width(), geometry.client_width);
      EXPECT_EQ(program->client_height(), geometry.client_height);
    }
    const int line = geometry.outline;
    for (const auto& circle : geometry.circles) {
      const int right = circle.left + std::min(circle.width, circle.height) - 1;
      EXPECT_EQ(program->Pixel(circle.left, circle.cy()), kBlack) << "outline at the scaled circle's left";
      EXPECT_EQ(program->Pixel(right, circle.cy()), kBlack) << "outline at the scaled circle's right";
      EXPECT_EQ(program->Pixel(circle.left + line - 1, circle.cy()), kBlack) << "the outline thinner than " << line;
      EXPECT_EQ(program->Pixel(right - line + 1, circle.cy()), kBlack) << "the outline thinner than " << line;
      EXPECT_NE(program->Pixel(circle.left + line, circle.cy()), kBlack) << "the outline wider than " << line;
      EXPECT_NE(program->Pixel(right - line, circle.cy()), kBlack) << "the outline wider than " << line;
    }
    Press(geometry.start);
    ASSERT_TRUE(WaitFor([](const TFrame& f) { return ShowsAMove(f); }))
        << "the scaled Start button did not work: " << last.Describe();
    Press(geometry.restart);
    EXPECT_TRUE(WaitFor([](const TFrame& f) { return f.AllWhite() && !f.Blank(); }))
        << "the scaled Restart button did not work: " << last.Describe();
  }
  if (tried == 0) GTEST_SKIP() << "no way to set the density reaches this program here";
}

// The title reads the same in _NET_WM_NAME and in the legacy properties
// that older window managers read (WM_NAME and WM_ICON_NAME, in an ICCCM
// encoding), and the window carries its icon for the task switcher and
// the name of its desktop entry, as KWin reads it. A Wayland client's
// title is what the compositor shows, and its app id names the desktop
// file that gives the compositor its icon.
TEST_F(Program, TheTitleAndTheIconReadAsWindowManagersReadThem) {
  Start();
  EXPECT_EQ(program->Title(), "Цветолов");
  if (auto why = Cannot({TNeed::XProperties})) {
    std::printf("not here: the legacy properties and the icon: %s\n", why->c_str());
    EXPECT_EQ(program->AppId(), "org.tsvetolov.tsvetolov");
    return;
  }
  for (const char* name : {"WM_NAME", "WM_ICON_NAME"}) {
    SCOPED_TRACE(name);
    const auto [text, encoding] = program->TextProperty(name);
    EXPECT_EQ(text, "Цветолов") << "encoded as " << encoding;
    EXPECT_NE(encoding, "STRING") << "Latin-1 cannot carry the title";
  }
  const auto icons = program->IconSizes();
  EXPECT_NE(std::find(icons.begin(), icons.end(), std::make_pair(32, 32)), icons.end()) << "no 32 x 32 icon";
  if (auto why = Cannot({TNeed::DesktopEntryName})) {
    std::printf("not here: the desktop entry's name: %s\n", why->c_str());
    return;
  }
  EXPECT_EQ(program->TextProperty("_KDE_NET_WM_DESKTOP_FILE"), std::make_pair(std::string("org.tsvetolov.tsvetolov"),
                                                                            std::string("UTF8_STRING")));
}

// The X server dies under the running program, or a Wayland client's
// compositor: the program says so in its own words, once, naming the
// display, and exits 1 at once.
TEST_F(Program, ALostDisplayEndsTheProgramInItsOwnWords) {
  if (auto why = Cannot({TNeed::DisplayConnection})) GTEST_SKIP() << *why;
  // Where the program's standard error is to be quiet, it goes to a file.
  const auto quiet = Cannot({TNeed::QuietStderr});
  if (quiet) std::printf("not here: a quiet standard error: %s\n", quiet->c_str());
  const std::string said = testing::TempDir() + "tsvetolov-stderr-" + std::to_string(getpid());
  const Options options = quiet ? Options{} : Options{.shell = "exec \"$@\" 2>'" + said + "'"};
  ASSERT_NO_FATAL_FAILURE(Start(96, {.shell = "exec \"$@\" 2>'" + said + "'"}));
  const std::string display = server->name();
  server->Crash();
  EXPECT_EQ(program->WaitExit(kDeadline), 1);
  const std::string last_words = std::string("tsvetolov: the ") +
                                 (Cannot({TNeed::XConnection}) ? "Wayland display " : "display ") + display +
                                 " went away\n",
                    text = ReadFile(said);
  EXPECT_TRUE(text.ends_with(last_words)) << text;
  // Said once, however many of its threads saw the display go.
  EXPECT_EQ(text.find("went away"), text.rfind("went away")) << text;
  std::filesystem::remove(said);
}

// The window looks the same in every locale: its texts are Russian, and
// the faces that draw them cover Russian, also where fontconfig would
// prefer a face without Cyrillic (Droid Sans Fallback under Chinese and
// Japanese locales).
TEST_F(Program, EveryLocaleShowsTheSameWindow) {
  if (auto why = Cannot({TNeed::FontconfigFaces, TNeed::EveryDesktopTime})) GTEST_SKIP() << *why;
  const char* const locales[] = {"LC_ALL=C",           "LC_ALL=ru_RU.UTF-8", "LC_ALL=en_US.UTF-8", "LC_ALL=ja_JP.UTF-8",
                                 "LC_ALL=zh_CN.UTF-8", "LC_ALL=ko_KR.UTF-8", "FC_LANG=ja"};
  std::vector<Rgb> first;
  for (const char* locale : locales) {
    SCOPED_TRACE(locale);
    ASSERT_NO_FATAL_FAILURE(Start(96, {.env = {locale}}));
    const auto window = program->Pixels(0, 0, geometry.client_width, geometry.client_height);
    if (first.empty()) {
      first = window;
      continue;
    }
    const auto differing = std::inner_product(window.begin(), window.end(), first.begin(), 0, std::plus<>(),
                                              [](const Rgb& a, const Rgb& b) { return a == b ? 0 : 1; });
    if (differing) program->SaveScreenshot(testing::TempDir() + "tsvetolov-locale.png");
    EXPECT_EQ(differing, 0) << "pixels differ from the window under " << locales[0] << "; see "
                            << testing::TempDir() << "tsvetolov-locale.png";
  }
}

// Whatever the home and the start hold, the program changes nothing in its
// home, makes no runtime directory and starts no bus of its own where the
// session has none, never opens the toolkit's settings files however they
// look, nor a desktop's that a theme of the toolkit would read, and works:
// those files corrupt, a pipe that would block whoever opens it, or
// endless; stderr closed, so that the X connection would take its number,
// and an X error that any other client can cause; a soft stack limit too
// small for fontconfig. Its temporary directory is in the home, so that a
// runtime directory made there shows.
TEST_F(Program, AHostileHomeOrStartBreaksNothing) {
  if (auto why = Cannot({TNeed::ToolkitFiles, TNeed::ClicksLand, TNeed::EveryDesktopTime})) GTEST_SKIP() << *why;
  namespace fs = std::filesystem;
  const auto corrupt = [](const fs::path& file) { std::ofstream(file) << "\n\n\n[a]\nt:v\n"; };
  const auto pipe = [](const fs::path& file) { mkfifo(file.c_str(), 0600); };
  const auto endless = [](const fs::path& file) { fs::create_symlink("/dev/zero", file); };
  const fs::path logging = ".config/QtProject/qtlogging.ini", settings = ".config/QtProject.conf",
                 kde = ".config/kdeglobals", gtk = ".config/gtk-3.0/settings.ini";
  // No session bus and no runtime directory, as outside a desktop session.
  const std::string sessionless = "exec env -u XDG_RUNTIME_DIR -u DBUS_SESSION_BUS_ADDRESS \"$@\"";
  // A drop that names a window that is gone: asking about it is an X error.
  const auto x_error = [](Program& t) {
    t.program->SendMessage("XdndEnter", {static_cast<long>(t.program->GoneWindow()), 5L << 24 | 1});
  };
  const auto stderr_closed = [](Program& t) {
    const auto path = "/proc/" + std::to_string(t.program->pid()) + "/fd/2";
    std::error_code closed;
    EXPECT_EQ(fs::read_symlink(path, closed), "/dev/null") << "stderr is not the null device";
  };
  const struct {
    const char* what;
    fs::path file;
    std::function<void(const fs::path&)> make;
    std::string shell;  // runs the program as "$@"
    std::vector<std::string> env;
    std::function<void(Program&)> meanwhile;
  } cases[] = {
      {"a fresh home", {}, nullptr, {}, {}, nullptr},
      {"a fresh home, no session bus and no runtime directory", {}, nullptr, sessionless, {}, nullptr},
      {"corrupt logging rules", logging, corrupt, {}, {}, nullptr},
      {"logging rules that are a named pipe", logging, pipe, {}, {}, nullptr},
      {"logging rules that never end", logging, endless, {}, {}, nullptr},
      {"toolkit settings that are a named pipe", settings, pipe, {}, {}, nullptr},
      {"a KDE desktop whose settings are a named pipe", kde, pipe, {}, {"XDG_CURRENT_DESKTOP=KDE", "KDE_FULL_SESSION=true"},
       nullptr},
      {"a GNOME desktop whose GTK settings are a named pipe", gtk, pipe, {}, {"XDG_CURRENT_DESKTOP=GNOME"}, nullptr},
      {"a theme and a style asked for by name", {}, nullptr, {}, {"QT_QPA_PLATFORMTHEME=gtk3", "QT_STYLE_OVERRIDE=kvantum"},
       nullptr},
      {"stderr closed, then an X error", {}, nullptr, "exec \"$@\" 2>&-", {},
       [&](Program& t) {
         stderr_closed(t);
         if (auto why = Cannot({TNeed::XConnection})) std::printf("not here: an X error: %s\n", why->c_str());
         else x_error(t);
       }},
      {"a soft stack limit of 64 KB", {}, nullptr, "ulimit -S -s 64 && exec \"$@\"", {}, nullptr},
  };
  auto listing = [](const fs::path& dir) {
    std::map<std::string, std::string> files;  // path: its contents, or what it is
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
      std::string what = entry.is_symlink() ? "link" : entry.is_fifo() ? "fifo" : entry.is_directory() ? "directory" : "";
      if (what.empty() && entry.is_regular_file()) {
        std::ifstream in(entry.path());
        what.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      }
      files[entry.path().string()] = what;
    }
    return files;
  };
  const fs::path system_settings = "/etc/xdg/QtProject.conf";
  std::error_code none;
  const auto system_before = fs::last_write_time(system_settings, none);
  const fs::path dir = fs::temp_directory_path() / ("tsvetolov-home-" + std::to_string(getpid()));
  const fs::path temporary = dir / "tmp";
  // A game in each, from Space on Start to Exit; a case that fails leaves
  // the others to run.
  const auto play = [&](const auto& c) {
    const auto before = listing(dir);
    std::vector<std::string> env = {"HOME=" + dir.string(), "TMPDIR=" + temporary.string()};
    env.insert(env.end(), c.env.begin(), c.env.end());
    ASSERT_NO_FATAL_FAILURE(Start(96, {.env = env, .shell = c.shell}));
    program->Key("space");
    ASSERT_TRUE(WaitFor([](const TFrame& f) { return ShowsAMove(f); })) << last.Describe();
    if (c.meanwhile) c.meanwhile(*this);
    program->Key("Tab");
    program->Key("Right");
    program->Key("Return");
    ASSERT_TRUE(WaitFor([](const TFrame& f) { return f.AllWhite() && !f.Blank(); }))
        << "Restart did not whiten the circles: " << last.Describe();
    Press(geometry.exit);
    EXPECT_EQ(program->WaitExit(kDeadline), 0);
    EXPECT_EQ(listing(dir), before) << "the program changed its home";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(temporary);
    if (c.make) {
      fs::create_directories((dir / c.file).parent_path());
      c.make(dir / c.file);
    }
    try {
      play(c);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    program.reset();
    fs::remove_all(dir);
  }
  EXPECT_EQ(fs::last_write_time(system_settings, none), system_before) << system_settings << " was written";
}

}  // namespace
