// The driver as a line entry point, for a check whose other half is not
// the driver's: the screen reader's, which listens while the driver works
// the program. It starts a desktop and says on its standard output what
// another client needs to reach it, and the layout's texts as the layer
// reads them; then, a line of its standard input at a time, it starts the
// program there and types at it, each line answered by one: "ok", or what
// went wrong. At the end of its input it ends the program and the desktop.
//
//   e2e_drive --desktop=bare|sway [--keyboard=HELPER --pointer=HELPER] -- PROGRAM...
//
// First it says, a line each:
//   env NAME=VALUE      how another client reaches the desktop (under sway,
//                       an Xwayland beside the program's native display)
//   title TEXT          the window's title
//   move TEXT           the text of each move, in the layout's order
//   button CAPTION      each button, in tab order
//   ready
// Then it takes:
//   start NAME=VALUE... the program started with these settings on top; the
//                       answer once its window is shown and has the focus
//   key KEYSYM          a key pressed and let go
//   running             "yes", or "ended CODE"
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Unit1.h"
#include "desktop.h"
#include "headless/headless.h"
#include "named.h"
#include "program.h"

using namespace e2e;
using namespace std::chrono_literals;

namespace {

// The layout's texts, through the layer on the headless backend.
std::vector<std::string> LayoutLines() {
  vcl::headless::Headless() = vcl::headless::THeadlessBackend();
  const TForm1 form(nullptr);
  std::vector<std::string> lines = {"title " + form.Caption()};
  for (const std::string& move : form.Memo1->Lines().Lines()) lines.push_back("move " + move);
  std::vector<const vcl::TButton*> buttons = {form.Button1, form.Button2, form.Button3};
  std::sort(buttons.begin(), buttons.end(), [](auto a, auto b) { return a->TabOrder() < b->TabOrder(); });
  for (const vcl::TButton* b : buttons) lines.push_back("button " + b->Caption());
  return lines;
}

int Drive(TDesktop desktop, const TWaylandDevices& devices, const std::vector<std::string>& command, FILE* answers) {
  const auto say = [&](const std::string& line) {
    std::fprintf(answers, "%s\n", line.c_str());
    std::fflush(answers);
  };
  const bool native = desktop == TDesktop::Sway;
  TDesktopSession session(96, desktop, native ? TClient::Wayland : TClient::X11, devices,
                          {.xwayland_beside = native});
  say("env DISPLAY=" + (native ? session.xwayland_beside() : session.name()));
  if (native) say("env WAYLAND_DISPLAY=" + session.name());
  const std::vector<std::string> layout = LayoutLines();
  for (const std::string& line : layout) say(line);
  say("ready");
  const std::string title = layout.front().substr(6);
  std::unique_ptr<TProgram> program;
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string verb, word;
    words >> verb;
    std::vector<std::string> rest;
    while (words >> word) rest.push_back(word);
    try {
      if (verb == "start" && !program) {
        program = std::make_unique<TProgram>(session, command, title, rest);
        say("ok");
      } else if (verb == "key" && program && rest.size() == 1) {
        program->Key(rest[0].c_str());
        say("ok");
      } else if (verb == "running" && program) {
        say(program->Running() ? "yes" : "ended " + std::to_string(program->WaitExit(0ms).value_or(-1)));
      } else {
        say("failed: cannot '" + line + "' here");
      }
    } catch (const std::exception& e) {
      say(std::string("failed: ") + e.what());
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string desktop;
  TWaylandDevices devices;
  bool understood = true;
  int i = 1;
  for (; i < argc && std::string(argv[i]) != "--"; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--desktop=")) desktop = arg.substr(10);
    else if (arg.starts_with("--keyboard=")) devices.keyboard = arg.substr(11);
    else if (arg.starts_with("--pointer=")) devices.pointer = arg.substr(10);
    else understood = false;
  }
  const std::vector<std::string> command(argv + std::min(i + 1, argc), argv + argc);
  const auto named = Named(kDesktops, desktop);
  if (!understood || !named || (*named != TDesktop::Bare && *named != TDesktop::Sway) || command.empty() ||
      (*named == TDesktop::Sway && (devices.keyboard.empty() || devices.pointer.empty()))) {
    std::fprintf(stderr, "usage: %s --desktop=bare|sway [--keyboard=HELPER --pointer=HELPER] -- PROGRAM...\n", argv[0]);
    return 2;
  }
  // The answers alone on the standard output: whatever the desktop and the
  // program print goes to the standard error.
  FILE* answers = fdopen(dup(1), "w");
  if (!answers || dup2(2, 1) != 1) return 1;
  // Caught so that the stack unwinds, ending the program and the desktop.
  try {
    return Drive(*named, devices, command, answers);
  } catch (const std::exception& e) {
    std::fprintf(answers, "failed: %s\n", e.what());
    return 1;
  }
}
