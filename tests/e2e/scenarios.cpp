// The program as a person uses it: started, clicked, typed at, looked at and
// closed, through a real X server. The same scenarios run for every way of
// starting the program (natively, or under Wine); the command comes after
// "--" on the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "xdriver.h"

using namespace std::chrono_literals;
using e2e::MakeRgb;
using e2e::Rgb;

namespace {

std::vector<std::string> g_command;
std::string g_wine;         // under Wine: the wine that edits the prefix's registry
std::string g_helper;       // under Wine: the Windows test program, for what X cannot send
std::string g_unavailable;  // why this machine cannot run the program at all, if it cannot
e2e::TDesktop g_desktop = e2e::TDesktop::Bare;

bool OnWine() { return !g_wine.empty(); }

// Weston's headless backend has no seat: no keyboard, and no window with
// the keyboard focus. Its pointer input arrives through Xwayland's XTest.
bool HasKeyboard() { return g_desktop != e2e::TDesktop::Weston; }
constexpr const char* kNoKeyboard =
    "weston's headless backend has no keyboard, so no window has the keyboard focus; the keyboard scenarios run "
    "on the bare server and under openbox";

// The command that starts another Windows program the way the program is
// started: the same launcher.
std::vector<std::string> UnderLauncher(std::vector<std::string> tail) {
  std::vector<std::string> command(g_command.begin(), g_command.end() - 1);
  command.insert(command.end(), tail.begin(), tail.end());
  return command;
}

constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kBlack = MakeRgb(0, 0, 0);
const std::set<Rgb> kMoveColours = {MakeRgb(255, 0, 0), MakeRgb(0, 0, 255), MakeRgb(0, 128, 0),
                                    MakeRgb(255, 255, 0)};

// Where the designed window puts things at a density, in client pixels.
struct Geometry {
  explicit Geometry(int dpi) : dpi(dpi) {}
  int S(int v) const { return (v * dpi + 48) / 96; }

  struct Box {
    int left, top, width, height;
    int cx() const { return left + std::min(width, height) / 2; }
    int cy() const { return top + std::min(width, height) / 2; }
  };
  // Each of a box's four values scales on its own. A box on the panel,
  // which stands at 16, 37.
  Box OnPanel(int l, int t, int w, int h) const { return {S(16) + S(l), S(37) + S(t), S(w), S(h)}; }
  Box OnWindow(int l, int t, int w, int h) const { return {S(l), S(t), S(w), S(h)}; }

  // Limb order: left hand, right hand, left foot, right foot.
  std::array<Box, 4> circles() const {
    return {OnPanel(32, 73, 82, 81), OnPanel(231, 68, 82, 81), OnPanel(32, 216, 82, 81), OnPanel(231, 216, 82, 81)};
  }
  Box label() const { return OnWindow(72, 8, 226, 23); }
  Box start() const { return OnWindow(379, 59, 75, 40); }
  Box restart() const { return OnWindow(379, 304, 75, 25); }
  Box exit() const { return OnWindow(379, 348, 75, 25); }

  int dpi;
};

// The fixture's helpers are public, for the tables of cases that use them.
class Program : public ::testing::Test {
 public:
  struct Options {
    int server_dpi = 96;            // the X screen's physical density
    std::string resources;          // X resources, as a desktop sets them
    std::vector<std::string> env;   // NAME=VALUE for the program
    std::string shell;              // a shell script that runs the program as "$@"
  };

  // Starts the program and waits for its first frame. `dpi` is the density
  // it is expected to scale to; under Wine that is the prefix's setting.
  void Start(int dpi = 96) { Start(dpi, Options{dpi, {}, {}, {}}); }
  void Start(int dpi, const Options& options) {
    geometry = Geometry(dpi);
    program.reset();
    server = std::make_unique<e2e::TXServer>(options.server_dpi, g_desktop);
    if (!options.resources.empty()) server->SetResources(options.resources);
    if (OnWine()) SetWineDpi(dpi);
    std::vector<std::string> command = g_command;
    if (!options.shell.empty()) command.insert(command.begin(), {"sh", "-c", options.shell, "sh"});
    program = std::make_unique<e2e::TProgram>(*server, command, "Цветолов", options.env);
    ASSERT_TRUE(e2e::WaitUntil([&] { return Circles() == std::array<Rgb, 4>{kWhite, kWhite, kWhite, kWhite}; }, 20s))
        << "the four circles never showed white";
  }

  void SetUp() override {
    if (!g_unavailable.empty()) GTEST_SKIP() << g_unavailable;
  }

  void TearDown() override {
    program.reset();
    if (OnWine()) SetWineDpi(96);
  }

  // Wine takes its density from the prefix, not from the X server; the
  // value goes back when the test ends, so that the prefix stays at 96.
  void SetWineDpi(int dpi) {
    if (dpi == wine_dpi_) return;
    std::vector<std::string> reg = {g_wine, "reg"};
    const char* key = "HKCU\\Control Panel\\Desktop";
    if (dpi == 96) reg.insert(reg.end(), {"delete", key, "/v", "LogPixels", "/f"});
    else reg.insert(reg.end(), {"add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d", std::to_string(dpi), "/f"});
    ASSERT_EQ(e2e::RunCommand(reg, 60s), 0) << "could not set the prefix's density";
    wine_dpi_ = dpi;
  }

  std::array<Rgb, 4> Circles() const {
    std::array<Rgb, 4> colours{};
    const auto boxes = geometry.circles();
    for (std::size_t i = 0; i < 4; ++i) colours[i] = program->Pixel(boxes[i].cx(), boxes[i].cy());
    return colours;
  }

  std::vector<Rgb> LabelImage() const {
    const auto b = geometry.label();
    return program->Pixels(b.left, b.top, b.width, b.height);
  }

  // The label and the circles, once they have stopped changing.
  std::pair<std::vector<Rgb>, std::array<Rgb, 4>> Settled() const {
    auto frame = std::make_pair(LabelImage(), Circles());
    int same = 0;
    e2e::WaitUntil(
        [&] {
          auto next = std::make_pair(LabelImage(), Circles());
          same = next == frame ? same + 1 : 0;
          frame = std::move(next);
          return same >= 8;
        },
        5s);
    return frame;
  }

  void Press(const Geometry::Box& b) { program->Click(b.left + b.width / 2, b.top + b.height / 2); }

  bool AllWhite() const { return Circles() == std::array<Rgb, 4>{kWhite, kWhite, kWhite, kWhite}; }
  bool AnyPainted() const { return !AllWhite(); }

  // The circle and colour that one move text paints.
  using Moves = std::map<std::vector<Rgb>, std::pair<std::size_t, Rgb>>;

  // One press of Start from four white circles, then Restart: it must paint
  // exactly one circle in a move colour, always the same for the same text,
  // and Restart must whiten it and leave the text.
  void PressAndRestart(Moves& moves) {
    Press(geometry.start());
    ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s)) << "Start painted nothing";
    const auto [label, circles] = Settled();
    std::size_t painted = 0, count = 0;
    for (std::size_t i = 0; i < 4; ++i)
      if (circles[i] != kWhite) painted = i, ++count;
    ASSERT_EQ(count, 1u);
    ASSERT_TRUE(kMoveColours.count(circles[painted])) << std::hex << circles[painted];
    const auto [it, added] = moves.try_emplace(label, painted, circles[painted]);
    ASSERT_EQ(it->second, std::make_pair(painted, circles[painted])) << "one text painted two different moves";
    Press(geometry.restart());
    ASSERT_TRUE(e2e::WaitUntil([&] { return AllWhite(); }, 10s)) << "Restart left a circle painted";
    ASSERT_EQ(Settled().first, label) << "Restart changed the move text";
  }

  // The circles after a press, given those before it: the move's text
  // names the one circle that changes.
  void ExpectPressPainted(const Moves& moves, std::array<Rgb, 4>& before) {
    const auto [label, circles] = Settled();
    const auto move = moves.find(label);
    ASSERT_NE(move, moves.end()) << "a text never seen before";
    auto expected = before;
    expected[move->second.first] = move->second.second;
    ASSERT_EQ(circles, expected);
    before = circles;
  }

  Geometry geometry{96};
  std::unique_ptr<e2e::TXServer> server;
  std::unique_ptr<e2e::TProgram> program;

 private:
  int wine_dpi_ = 96;
};

TEST_F(Program, StartsWithAnEmptyMoveTextAndFourWhiteCirclesOutlinedInBlack) {
  Start();
  EXPECT_EQ(program->client_width(), 505);
  EXPECT_EQ(program->client_height(), 427);
  const Rgb face = program->Pixel(5, 5);
  for (Rgb p : LabelImage()) ASSERT_EQ(p, face) << "the move text is not empty";
  for (const auto& c : geometry.circles()) {
    EXPECT_EQ(program->Pixel(c.cx(), c.cy()), kWhite);
    EXPECT_EQ(program->Pixel(c.left, c.cy()), kBlack) << "outline at the circle's left";
    EXPECT_EQ(program->Pixel(c.cx(), c.top), kBlack) << "outline at the circle's top";
    EXPECT_EQ(program->Pixel(c.left + 80, c.cy()), kBlack) << "outline at the circle's right";
    EXPECT_EQ(program->Pixel(c.left + 81, c.cy()), program->Pixel(c.left - 2, c.cy())) << "the box's last column is empty";
    EXPECT_NE(program->Pixel(c.left + 3, c.top + 3), kWhite) << "the box's corner is not filled";
  }
}

// Every press, from four white circles, paints exactly one circle in one of
// the move colours; one label text always goes with one circle and colour,
// and over many presses all sixteen moves turn up. Without Restart, a press
// changes only the circle its text names.
TEST_F(Program, EachPressPaintsTheCircleAndColourThatItsTextNames) {
  Start();
  Moves moves;
  for (int n = 0; n < 200; ++n) {
    SCOPED_TRACE(n);
    ASSERT_NO_FATAL_FAILURE(PressAndRestart(moves));
  }
  ASSERT_EQ(moves.size(), 16u) << "not every move turned up in 200 presses";
  std::set<std::pair<std::size_t, Rgb>> distinct;
  for (const auto& [label, move] : moves) distinct.insert(move);
  EXPECT_EQ(distinct.size(), 16u);

  auto before = Circles();
  for (int n = 0; n < 30; ++n) {
    SCOPED_TRACE(n);
    Press(geometry.start());
    ASSERT_NO_FATAL_FAILURE(ExpectPressPainted(moves, before));
  }
}

// 10,000 presses of Start at full speed, with Restart after every tenth:
// bursts of a hundred presses sent without waiting for the program, which
// must keep up; its last frame shows its last move, and it holds no more
// memory than after the first hundred. (Between bursts the program may go
// idle, so that a backlog of thousands of queued clicks is not mistaken for
// memory that the presses keep.)
TEST_F(Program, SoakOfTenThousandPresses) {
  Start();
  Moves moves;
  for (int n = 0; moves.size() < 16; ++n) {  // learn every text's move
    ASSERT_LT(n, 1000) << "not every move turned up";
    ASSERT_NO_FATAL_FAILURE(PressAndRestart(moves));
  }
  auto burst = [&](int first) {
    for (int n = first; n < first + 100; ++n) {
      Press(geometry.start());
      if (n % 10 == 9 && n + 1 < 10000) Press(geometry.restart());
    }
    program->MovePointer(geometry.S(480), geometry.S(20));  // off the buttons' hover tracking
    return program->WaitIdle(500ms, 120s);
  };
  ASSERT_TRUE(burst(0)) << "the program did not keep up with the first hundred presses";
  const long baseline_kb = program->ResidentKb();
  for (int first = 100; first < 10000; first += 100)
    ASSERT_TRUE(burst(first)) << "the program did not keep up after " << first << " presses";
  // The last press was Start: its text names a circle that shows its colour.
  const auto [label, circles] = Settled();
  const auto last = moves.find(label);
  ASSERT_NE(last, moves.end()) << "the last frame shows a text never seen before";
  EXPECT_EQ(circles[last->second.first], last->second.second) << "the last frame does not show the last move";
  const long after_kb = program->ResidentKb();
  std::printf("resident memory: %ld KB after 100 presses, %ld KB after 10000\n", baseline_kb, after_kb);
  EXPECT_LE(after_kb, std::max(baseline_kb + baseline_kb / 100, baseline_kb + 256)) << "memory grew with presses";
  // And it still answers at once.
  Press(geometry.restart());
  ASSERT_TRUE(e2e::WaitUntil([&] { return AllWhite(); }, 10s)) << "no longer answers Restart";
  auto before = Circles();
  Press(geometry.start());
  ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s)) << "no longer answers Start";
  ASSERT_NO_FATAL_FAILURE(ExpectPressPainted(moves, before));
}

// A game from start to Exit in one run, for the sanitizer and leak checks:
// the process must end with code 0 and nothing reported.
TEST_F(Program, AFullGameEndsCleanly) {
  Start();
  for (int n = 0; n < 200; ++n) Press(geometry.start());
  Settled();
  Press(geometry.restart());
  ASSERT_TRUE(e2e::WaitUntil([&] { return AllWhite(); }, 60s));
  Press(geometry.exit());
  EXPECT_EQ(program->WaitExit(60s), 0);
}

// Only the primary mouse button presses a button, as push buttons do on
// every platform: a middle or a secondary click on Start paints nothing, and
// on Exit closes nothing.
TEST_F(Program, OnlyThePrimaryMouseButtonPressesAButton) {
  Start();
  const auto start = geometry.start(), exit = geometry.exit();
  for (unsigned button : {2u, 3u}) {
    program->Click(start.left + start.width / 2, start.top + start.height / 2, button);
    program->Click(exit.left + exit.width / 2, exit.top + exit.height / 2, button);
  }
  EXPECT_FALSE(e2e::WaitUntil([&] { return !program->Running() || AnyPainted(); }, 3s))
      << "a middle or a secondary click pressed a button";
  ASSERT_TRUE(program->Running());
  Press(start);
  EXPECT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s)) << "the primary button did not press Start";
  Press(exit);
  EXPECT_EQ(program->WaitExit(20s), 0);
}

// Every way there is to close the window ends the program with code 0.
// Alt+F4 and the window menu are the window's own under Wine and the window
// manager's on Linux, so a bare server has none.
TEST_F(Program, EveryWayToCloseEndsTheProgramWithCodeZero) {
  enum class Needs { Nothing, Keyboard, WindowKeys, Windows };
  struct Route {
    const char* what;
    Needs needs;
    std::function<void(Program&)> close;
  };
  const Route routes[] = {
      {"Exit clicked", Needs::Nothing, [](Program& t) { t.Press(t.geometry.exit()); }},
      {"Tab to Exit, then Space", Needs::Keyboard,
       [](Program& t) {
         t.program->Key("Tab");
         t.program->Key("space");
       }},
      {"the window manager's close request", Needs::Nothing, [](Program& t) { t.program->RequestClose(); }},
      {"Alt+F4", Needs::WindowKeys, [](Program& t) { t.program->Key("F4", std::vector<const char*>{"Alt_L"}); }},
      {"the window menu's Close: Alt+Space, then C", Needs::WindowKeys,
       [](Program& t) {
         t.program->Key("space", std::vector<const char*>{"Alt_L"});
         std::this_thread::sleep_for(500ms);  // the menu opens
         t.program->Key("c");
       }},
      {"WM_CLOSE", Needs::Windows,
       [](Program&) { ASSERT_EQ(e2e::RunCommand(UnderLauncher({g_helper, "--close"}), 60s), 0); }},
  };
  const bool keyboard = HasKeyboard();
  for (const Route& route : routes) {
    SCOPED_TRACE(route.what);
    const bool here = route.needs == Needs::Nothing || (route.needs == Needs::Keyboard && keyboard) ||
                      (route.needs == Needs::WindowKeys && keyboard && (OnWine() || g_desktop == e2e::TDesktop::Openbox)) ||
                      (route.needs == Needs::Windows && OnWine());
    if (!here) {
      std::printf("not on this platform and desktop: %s\n", route.what);
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    Press(geometry.start());
    ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s));
    route.close(*this);
    EXPECT_EQ(program->WaitExit(20s), 0);
  }
}

TEST_F(Program, KeyboardSpaceEnterAndTabWorkTheButtonsInTabOrder) {
  if (!HasKeyboard()) GTEST_SKIP() << kNoKeyboard;
  Start();
  program->Key("space");  // Start has the focus from the beginning
  ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s)) << "Space did not press Start";
  program->Key("Escape");
  ASSERT_EQ(program->WaitExit(500ms), std::nullopt) << "Escape closed the window";
  program->Key("Tab");  // Exit
  program->Key("Tab");  // Restart
  program->Key("space");
  ASSERT_TRUE(e2e::WaitUntil([&] { return AllWhite(); }, 10s)) << "Space did not press Restart";
  program->Key("Tab");  // Start again
  program->Key("Return");
  ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s)) << "Enter did not press Start";
  program->Key("Tab", true);  // back to Restart
  program->Key("Return");
  ASSERT_TRUE(e2e::WaitUntil([&] { return AllWhite(); }, 10s)) << "Shift+Tab, Enter did not press Restart";
  ASSERT_TRUE(program->Running());
  program->Key("Tab");  // Start
  program->Key("Tab");  // Exit
  program->Key("Return");
  EXPECT_EQ(program->WaitExit(20s), 0) << "Enter on Exit did not end the program";
}

// The arrow keys move the focus as Tab and Shift+Tab do, round the three
// buttons.
TEST_F(Program, ArrowKeysMoveTheFocusRoundTheButtons) {
  if (!HasKeyboard()) GTEST_SKIP() << kNoKeyboard;
  Start();
  program->Key("Down");  // Exit
  program->Key("Right");  // Restart
  program->Key("Right");  // Start, round the end
  program->Key("space");
  ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s)) << "Down, Right, Right did not come to Start";
  program->Key("Left");  // Restart, round the start
  program->Key("space");
  ASSERT_TRUE(e2e::WaitUntil([&] { return AllWhite(); }, 10s)) << "Left from Start did not come to Restart";
  program->Key("Up");  // Exit
  program->Key("Return");
  EXPECT_EQ(program->WaitExit(20s), 0) << "Up from Restart did not come to Exit";
}

// A push button takes a held key as on Windows: Space shows it pressed and
// presses it once, on release, however long it is held; Enter presses it
// at once and again with every repeat of the key.
TEST_F(Program, AHeldSpacePressesOnceOnReleaseAndAHeldEnterRepeats) {
  if (!HasKeyboard()) GTEST_SKIP() << kNoKeyboard;
  Start();
  const auto b = geometry.start();
  const auto button = [&] { return program->Pixels(b.left, b.top, b.width, b.height); };
  const auto released = button();
  program->KeyDown("space");
  const auto empty_label = LabelImage();
  int label_changes = 0;
  const auto until = std::chrono::steady_clock::now() + 2s;
  // Plainly pressed: a quarter of the button or more changes by more than
  // a faint shade (24 levels of a channel).
  const auto plainly_pressed = [&](const std::vector<Rgb>& now) {
    std::size_t changed = 0;
    for (std::size_t i = 0; i < now.size(); ++i)
      for (int shift : {0, 8, 16})
        if (std::abs(int(now[i] >> shift & 0xFF) - int(released[i] >> shift & 0xFF)) > 24) {
          ++changed;
          break;
        }
    return changed * 4 >= now.size();
  };
  bool looked_pressed = false;
  while (std::chrono::steady_clock::now() < until) {
    looked_pressed = looked_pressed || plainly_pressed(button());
    if (LabelImage() != empty_label || !AllWhite()) ++label_changes;
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(looked_pressed) << "Start did not look plainly pressed while Space was held";
  EXPECT_EQ(label_changes, 0) << "a held Space pressed Start before it was let go";
  program->KeyUp("space");
  ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s)) << "letting Space go did not press Start";
  auto frame = Settled();
  const auto painted = std::count_if(frame.second.begin(), frame.second.end(), [](Rgb c) { return c != kWhite; });
  EXPECT_EQ(painted, 1) << "more than one press for one held Space";
  EXPECT_TRUE(e2e::WaitUntil([&] { return button() == released; }, 5s)) << "Start still looks pressed";

  program->KeyDown("Return");
  int presses = 0;
  auto label = frame.first;
  const auto enter_until = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < enter_until) {
    const auto now = LabelImage();
    if (now != label) ++presses, label = now;
    std::this_thread::sleep_for(5ms);
  }
  program->KeyUp("Return");
  std::printf("a held Space: %d frames changed in 2 s, %ld circle painted on release; "
              "a held Enter: %d new move texts seen in 2 s\n",
              label_changes, static_cast<long>(painted), presses);
  EXPECT_GE(presses, 3) << "a held Enter did not go on pressing Start";
}

TEST_F(Program, TwoCopiesRunIndependently) {
  if (g_desktop == e2e::TDesktop::Weston)
    GTEST_SKIP() << "weston places X windows itself and moves none on request, so two copies overlap";
  Start();
  e2e::TProgram second(*server, g_command, "Цветолов");
  // Side by side, wherever a window manager placed them.
  program->Move(0, 0);
  second.Move(600, 300);
  auto second_circles = [&] { return second.Pixel(geometry.circles()[0].cx(), geometry.circles()[0].cy()); };
  ASSERT_TRUE(e2e::WaitUntil([&] { return second_circles() == kWhite; }, 20s));
  for (Rgb p : second.Pixels(geometry.label().left, geometry.label().top, geometry.label().width, 2))
    ASSERT_EQ(p, second.Pixel(5, 5)) << "the second copy does not start with an empty move text";
  Press(geometry.start());
  ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s));
  Press(geometry.exit());
  EXPECT_EQ(program->WaitExit(20s), 0);
  EXPECT_TRUE(second.Running()) << "closing one copy ended the other";
  second.RequestClose();
  EXPECT_EQ(second.WaitExit(20s), 0);
}

// Resizing the window, and under a window manager maximising it as a user
// would (EWMH), moves nothing inside.
TEST_F(Program, ResizingTheWindowMovesNothing) {
  Start();
  Press(geometry.start());
  ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s));
  const auto frame = Settled();
  program->Resize(900, 700);
  ASSERT_TRUE(e2e::WaitUntil([&] { return program->client_width() == 900; }, 10s));
  EXPECT_EQ(Settled(), frame);
  program->Resize(300, 200);
  ASSERT_TRUE(e2e::WaitUntil([&] { return program->client_width() == 300; }, 10s));
  const auto left_hand = geometry.circles()[0];  // the one circle still inside
  EXPECT_EQ(program->Pixel(left_hand.cx(), left_hand.cy()), frame.second[0]) << "the left-hand circle moved";
  if (server->HasWindowManager()) {
    program->Maximize();
    ASSERT_TRUE(e2e::WaitUntil([&] { return program->client_width() > 900; }, 10s)) << "the window was not maximised";
    EXPECT_EQ(Settled(), frame) << "maximising moved something";
  }
}

// The whole layout at a density: the client area, the four circles in
// their scaled places, and Start pressed where it now stands.
void ExpectScaledLayout(Program& t, int width, int height) {
  EXPECT_EQ(t.program->client_width(), width);
  EXPECT_EQ(t.program->client_height(), height);
  for (const auto& c : t.geometry.circles()) {
    EXPECT_EQ(t.program->Pixel(c.left, c.cy()), kBlack) << "outline at the scaled circle's left";
    const int across = std::min(c.width, c.height);
    EXPECT_EQ(t.program->Pixel(c.left + across - 1, c.cy()), kBlack) << "outline at the scaled circle's right";
    EXPECT_EQ(t.program->Pixel(c.cx(), c.cy()), kWhite);
  }
  t.Press(t.geometry.start());
  ASSERT_TRUE(e2e::WaitUntil([&] { return t.AnyPainted(); }, 10s)) << "the scaled Start button did not work";
  const Rgb face = t.program->Pixel(3, 3);
  const auto label = t.LabelImage();
  EXPECT_GT(std::count_if(label.begin(), label.end(), [&](Rgb p) { return p != face; }), 0);
  t.Press(t.geometry.restart());
  EXPECT_TRUE(e2e::WaitUntil([&] { return t.AllWhite(); }, 10s)) << "the scaled Restart button did not work";
}

// On a screen of 144 dots per inch (under Wine: with the prefix set to 144,
// since Wine takes its density from there).
TEST_F(Program, AHighDensityScreenScalesTheWholeLayout) {
  if (g_desktop == e2e::TDesktop::Weston && !OnWine())
    GTEST_SKIP() << "weston's Xwayland keeps a screen of 96 dpi; there the desktop's Xft.dpi sets the density";
  Start(144);
  ExpectScaledLayout(*this, 758, 641);
}

// A desktop sets its scaling as the X resource Xft.dpi, whatever the
// screen's physical density; the window follows it.
TEST_F(Program, TheDesktopsDensitySettingScalesTheWholeLayout) {
  if (OnWine()) GTEST_SKIP() << "Wine takes its density from the prefix, not from the X resources";
  const struct {
    int dpi, width, height;
  } cases[] = {{120, 631, 534}, {144, 758, 641}, {192, 1010, 854}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    ASSERT_NO_FATAL_FAILURE(Start(c.dpi, {96, "Xft.antialias:\t1\nXft.dpi:\t" + std::to_string(c.dpi) + "\n", {}, {}}));
    ExpectScaledLayout(*this, c.width, c.height);
  }
}

// The title reads the same in _NET_WM_NAME and in the legacy properties
// that older window managers read (WM_NAME and WM_ICON_NAME, in an ICCCM
// encoding), and the window carries its icon for the task switcher.
TEST_F(Program, TheTitleAndTheIconReadAsWindowManagersReadThem) {
  Start();
  EXPECT_EQ(program->Title(), "Цветолов");
  for (const char* name : {"WM_NAME", "WM_ICON_NAME"}) {
    SCOPED_TRACE(name);
    const auto [text, encoding] = program->TextProperty(name);
    EXPECT_EQ(text, "Цветолов") << "encoded as " << encoding;
    EXPECT_NE(encoding, "STRING") << "Latin-1 cannot carry the title";
  }
  const auto icons = program->IconSizes();
  EXPECT_NE(std::find(icons.begin(), icons.end(), std::make_pair(32, 32)), icons.end()) << "no 32 x 32 icon";
}

// Whatever the home and the start hold, the program changes nothing in its
// home, never opens the toolkit's settings files however they look, and
// works: the toolkit's settings corrupt, a pipe that would block whoever
// opens it, or endless; stderr closed, so that the X connection would take
// its number, and an X error that any other client can cause; a soft stack
// limit too small for fontconfig.
TEST_F(Program, AHostileHomeOrStartBreaksNothing) {
  if (OnWine()) GTEST_SKIP() << "a Windows program under Wine keeps to the prefix";
  if (!HasKeyboard()) GTEST_SKIP() << kNoKeyboard;
  namespace fs = std::filesystem;
  const auto corrupt = [](const fs::path& file) { std::ofstream(file) << "\n\n\n[a]\nt:v\n"; };
  const auto pipe = [](const fs::path& file) { mkfifo(file.c_str(), 0600); };
  const auto endless = [](const fs::path& file) { fs::create_symlink("/dev/zero", file); };
  const fs::path settings = ".fltk/fltk.org/fltk.prefs", printers = ".fltk/fltk.org/printers.prefs";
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
    std::function<void(Program&)> meanwhile;
  } cases[] = {
      {"a fresh home", {}, nullptr, {}, nullptr},
      {"corrupt toolkit settings", settings, corrupt, {}, nullptr},
      {"toolkit settings that are a named pipe", settings, pipe, {}, nullptr},
      {"corrupt printer settings", printers, corrupt, {}, nullptr},
      {"printer settings that are a named pipe", printers, pipe, {}, nullptr},
      {"printer settings that never end", printers, endless, {}, nullptr},
      {"stderr closed, then an X error", {}, nullptr, "exec \"$@\" 2>&-",
       [&](Program& t) {
         stderr_closed(t);
         x_error(t);
       }},
      {"a soft stack limit of 64 KB", {}, nullptr, "ulimit -S -s 64 && exec \"$@\"", nullptr},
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
  const fs::path system_settings = "/etc/fltk/fltk.org/fltk.prefs";
  std::error_code none;
  const auto system_before = fs::last_write_time(system_settings, none);
  const fs::path dir = fs::temp_directory_path() / ("tsvetolov-home-" + std::to_string(getpid()));
  // A game in each, from Space on Start to Exit; a case that fails leaves
  // the others to run.
  const auto play = [&](const auto& c) {
    const auto before = listing(dir);
    ASSERT_NO_FATAL_FAILURE(Start(96, {96, {}, {"HOME=" + dir.string()}, c.shell}));
    program->Key("space");
    ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s));
    if (c.meanwhile) c.meanwhile(*this);
    program->Key("Tab");
    program->Key("Right");
    program->Key("Return");
    ASSERT_TRUE(e2e::WaitUntil([&] { return AllWhite(); }, 10s)) << "Restart did not whiten the circles";
    Press(geometry.exit());
    EXPECT_EQ(program->WaitExit(20s), 0);
    EXPECT_EQ(listing(dir), before) << "the program changed its home";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir / ".fltk/fltk.org");
    if (c.make) c.make(dir / c.file);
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

// Not a scenario: the picture at the top of the README, the real window in
// a server at 96 DPI after `presses` presses of Start (with none, the first
// frame), saved as a PNG once it has stopped changing.
int TakeScreenshot(const std::string& path, int presses) {
  e2e::TXServer server(96, g_desktop);
  e2e::TProgram program(server, g_command, "Цветолов");
  const Geometry geometry(96);
  const auto whole = [&] { return program.Pixels(0, 0, program.client_width(), program.client_height()); };
  auto settle = [&] {
    auto frame = whole();
    int same = 0;
    return e2e::WaitUntil(
        [&] {
          auto next = whole();
          same = next == frame ? same + 1 : 0;
          frame = std::move(next);
          return same >= 8;
        },
        20s);
  };
  const auto circle = geometry.circles()[0];
  if (!e2e::WaitUntil([&] { return program.Pixel(circle.cx(), circle.cy()) == kWhite; }, 20s) || !settle()) {
    std::fprintf(stderr, "the window never showed its first frame\n");
    return 1;
  }
  const auto start = geometry.start();
  for (int n = 0; n < presses; ++n) {
    program.Click(start.left + start.width / 2, start.top + start.height / 2);
    settle();
  }
  program.SaveScreenshot(path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int i = 1;
  std::string skip_unless, screenshot, presses = "6";
  for (; i < argc && std::string(argv[i]) != "--"; ++i) {
    const std::string arg = argv[i];
    auto option = [&](const char* name, std::string& value) {
      const bool matches = arg.rfind(name, 0) == 0;
      if (matches) value = arg.substr(std::string(name).size());
      return matches;
    };
    std::string desktop;
    option("--screenshot=", screenshot) || option("--presses=", presses) || option("--wine=", g_wine) ||
        option("--helper=", g_helper) || option("--skip-unless=", skip_unless) || option("--desktop=", desktop);
    if (!desktop.empty()) {
      const auto named = e2e::DesktopNamed(desktop);
      if (!named) {
        std::fprintf(stderr, "%s: no desktop named %s (bare, openbox, weston)\n", argv[0], desktop.c_str());
        return 2;
      }
      g_desktop = *named;
    }
  }
  for (++i; i < argc; ++i) g_command.emplace_back(argv[i]);
  // Under Wine: none of its chatter, and no offer to install Mono or Gecko
  // into the prefix, unless the caller says otherwise.
  if (!g_wine.empty()) {
    setenv("WINEDEBUG", "-all", 0);
    setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 0);
  }
  // Window titles are decoded from X's encodings into UTF-8.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // A check that says whether this machine can run the program at all; if
  // it cannot, every scenario is skipped with the check's own words.
  if (!skip_unless.empty() && !GTEST_FLAG_GET(list_tests)) {
    std::string output;
    if (FILE* check = popen((skip_unless + " 2>&1").c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, check)) output += buffer;
      if (pclose(check) != 0) g_unavailable = output.empty() ? skip_unless + " failed" : output;
    }
  }
  if (g_command.empty() && !GTEST_FLAG_GET(list_tests)) {
    std::fprintf(stderr,
                 "usage: %s [--desktop=bare|openbox|weston] [--wine=WINE] [--helper=EXE] [--skip-unless=CHECK] "
                 "[--screenshot=PNG [--presses=N]] -- COMMAND...\n",
                 argv[0]);
    return 2;
  }
  if (!screenshot.empty()) return TakeScreenshot(screenshot, std::stoi(presses));
  return RUN_ALL_TESTS();
}
