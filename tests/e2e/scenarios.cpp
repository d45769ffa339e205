// The program as a person uses it: started, clicked, typed at, looked at and
// closed, through a real X server. The same scenarios run for every way of
// starting the program (natively, or under Wine); the command comes after
// "--" on the command line.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "xdriver.h"

using namespace std::chrono_literals;
using e2e::MakeRgb;
using e2e::Rgb;

namespace {

std::vector<std::string> g_command;
std::string g_platform;
std::string g_screenshot;  // where to save the screenshot of a game, if anywhere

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
  // A box on the panel, which stands at 16, 37.
  Box OnPanel(int l, int t, int w, int h) const {
    return {S(16) + S(l), S(37) + S(t), S(l + w) - S(l), S(t + h) - S(t)};
  }
  Box OnWindow(int l, int t, int w, int h) const { return {S(l), S(t), S(l + w) - S(l), S(t + h) - S(t)}; }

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

class Program : public ::testing::Test {
 protected:
  void Start(int dpi = 96) {
    geometry = Geometry(dpi);
    server = std::make_unique<e2e::TXServer>(dpi);
    program = std::make_unique<e2e::TProgram>(*server, g_command, "Цветолов");
    ASSERT_TRUE(e2e::WaitUntil([&] { return Circles() == std::array<Rgb, 4>{kWhite, kWhite, kWhite, kWhite}; }, 20s))
        << "the four circles never showed white";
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

TEST_F(Program, ExitEndsTheProgramWithCodeZero) {
  Start();
  Press(geometry.start());
  ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s));
  Press(geometry.exit());
  EXPECT_EQ(program->WaitExit(20s), 0);
}

TEST_F(Program, TheCloseRequestEndsTheProgramWithCodeZero) {
  Start();
  program->RequestClose();
  EXPECT_EQ(program->WaitExit(20s), 0);
}

TEST_F(Program, KeyboardSpaceEnterAndTabWorkTheButtonsInTabOrder) {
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

TEST_F(Program, TwoCopiesRunIndependently) {
  Start();
  e2e::TProgram second(*server, g_command, "Цветолов");
  second.Move(600, 300);  // side by side, as a window manager would place them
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
  EXPECT_EQ(Circles()[0], frame.second[0]) << "the left-hand circle moved";
}

TEST_F(Program, AHighDensityScreenScalesTheWholeLayout) {
  if (g_platform == "wine") GTEST_SKIP() << "Wine takes its density from its own settings, not the X server";
  Start(144);
  EXPECT_EQ(program->client_width(), 758);
  EXPECT_EQ(program->client_height(), 641);
  for (const auto& c : geometry.circles()) {
    EXPECT_EQ(program->Pixel(c.left, c.cy()), kBlack) << "outline at the scaled circle's left";
    const int across = std::min(c.width, c.height);  // 121 or 122, as the edges round
    EXPECT_EQ(program->Pixel(c.left + across - 1, c.cy()), kBlack) << "outline at the scaled circle's right";
    EXPECT_EQ(program->Pixel(c.cx(), c.cy()), kWhite);
  }
  Press(geometry.start());
  ASSERT_TRUE(e2e::WaitUntil([&] { return AnyPainted(); }, 10s)) << "the scaled Start button did not work";
  const Rgb face = program->Pixel(3, 3);
  const auto label = LabelImage();
  EXPECT_GT(std::count_if(label.begin(), label.end(), [&](Rgb p) { return p != face; }), 0);
}

// The picture at the top of the README: the real window after a few moves.
TEST_F(Program, AScreenshotOfAGameInProgress) {
  if (g_screenshot.empty()) GTEST_SKIP() << "no --screenshot=PATH given";
  Start();
  for (int n = 0; n < 6; ++n) {
    Press(geometry.start());
    Settled();
  }
  program->SaveScreenshot(g_screenshot);
  std::ifstream png(g_screenshot, std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic, 8), "\x89PNG\r\n\x1a\n");
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  int i = 1;
  for (; i < argc && std::string(argv[i]) != "--"; ++i)
    if (std::string(argv[i]).rfind("--platform=", 0) == 0) g_platform = argv[i] + 11;
    else if (std::string(argv[i]).rfind("--screenshot=", 0) == 0) g_screenshot = argv[i] + 13;
  for (++i; i < argc; ++i) g_command.emplace_back(argv[i]);
  if (g_command.empty() && !GTEST_FLAG_GET(list_tests)) {
    std::fprintf(stderr, "usage: %s [--platform=NAME] [--screenshot=PNG] -- COMMAND...\n", argv[0]);
    return 2;
  }
  return RUN_ALL_TESTS();
}
