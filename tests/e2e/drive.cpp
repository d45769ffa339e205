// The driver as a line entry point, for a check whose other half is not
// the driver's: the screen reader's, which listens while the driver works
// the program. It starts a desktop and says on its standard output what
// another client needs to reach it, and the layout's texts as the layer
// reads them; then, a line of its standard input at a time, it starts the
// program there and types at it, each line answered by one: "ok", or what
// went wrong. At the end of its input it ends the program and the desktop.
//
//   e2e_drive --desktop=bare|sway|gnome [--client=x11|wayland]
//             [--keyboard=HELPER --pointer=HELPER] -- PROGRAM...
//
// Under sway the program is a native client; under GNOME's shell, as
// --client says: through the shell's Xwayland, started as a user starts
// it, with both displays to choose from, or natively.
//
// First it says, a line each:
//   env NAME=VALUE      how another client reaches the desktop (for a
//                       native program, an Xwayland beside its display)
//   title TEXT          the window's title
//   move TEXT           the text of each move, in the layout's order
//   button CAPTION      each button, in tab order
//   ready
// Then it takes:
//   start NAME=VALUE... the program started with these settings on top; the
//                       answer once its window is shown, the way the
//                       client was asked for, and has the focus
//   key KEYSYM          a key pressed and let go
//   running             "yes", or "ended CODE"
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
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

// GNOME's shell's word for how it shows the program's window; empty
// where the desktop is another.
std::string ShownAs(const TDesktopSession& session, const std::string& title) {
  if (session.desktop() != TDesktop::Gnome) return "";
  for (const TView& view : dynamic_cast<TCompositor&>(session.driver()).Views())
    if (view.title == title) return view.type;
  throw std::runtime_error("the shell no longer shows the window");
}

int Drive(TDesktop desktop, TClient client, const TWaylandDevices& devices, const std::vector<std::string>& command,
          FILE* answers) {
  const auto say = [&](const std::string& line) {
    std::fprintf(answers, "%s\n", line.c_str());
    std::fflush(answers);
  };
  const bool native = client == TClient::Wayland;
  TDesktopSession session(96, desktop, client, devices, {.xwayland_beside = native});
  say("env DISPLAY=" + (native ? session.xwayland_beside() : session.name()));
  if (!session.x_authority().empty()) say("env XAUTHORITY=" + session.x_authority());
  if (native) say("env WAYLAND_DISPLAY=" + session.name());
  // An X client is given the compositor's display too, where there is
  // one, as a user's session gives both: the program chooses.
  std::vector<std::string> displays;
  if (!native && !session.wayland_socket().empty()) displays.push_back("WAYLAND_DISPLAY=" + session.wayland_socket());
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
        rest.insert(rest.end(), displays.begin(), displays.end());
        program = std::make_unique<TProgram>(session, command, title, rest);
        const std::string shown = ShownAs(session, title), asked = native ? "Wayland" : "X11";
        say(shown.empty() || shown == asked ? "ok"
                                            : "failed: the shell shows the window through " + shown + ", not " + asked);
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
  std::string desktop, client;
  TWaylandDevices devices;
  bool understood = true;
  int i = 1;
  for (; i < argc && std::string(argv[i]) != "--"; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--desktop=")) desktop = arg.substr(10);
    else if (arg.starts_with("--client=")) client = arg.substr(9);
    else if (arg.starts_with("--keyboard=")) devices.keyboard = arg.substr(11);
    else if (arg.starts_with("--pointer=")) devices.pointer = arg.substr(10);
    else understood = false;
  }
  const std::vector<std::string> command(argv + std::min(i + 1, argc), argv + argc);
  const auto named = Named(kDesktops, desktop);
  // The bare server's program is an X client and sway's a native one;
  // GNOME's shell's either, as --client says.
  const std::string only = named == TDesktop::Bare ? "x11" : named == TDesktop::Sway ? "wayland" : "";
  if (client.empty()) client = only.empty() ? "x11" : only;
  if (!understood || !named || (only.empty() && *named != TDesktop::Gnome) || (!only.empty() && client != only) ||
      (client != "x11" && client != "wayland") || command.empty() ||
      (*named == TDesktop::Sway && (devices.keyboard.empty() || devices.pointer.empty()))) {
    std::fprintf(stderr,
                 "usage: %s --desktop=bare|sway|gnome [--client=x11|wayland] [--keyboard=HELPER --pointer=HELPER] "
                 "-- PROGRAM...\n",
                 argv[0]);
    return 2;
  }
  // The answers alone on the standard output: whatever the desktop and the
  // program print goes to the standard error.
  FILE* answers = fdopen(dup(1), "w");
  if (!answers || dup2(2, 1) != 1) return 1;
  // Caught so that the stack unwinds, ending the program and the desktop.
  try {
    return Drive(*named, client == "wayland" ? TClient::Wayland : TClient::X11, devices, command, answers);
  } catch (const std::exception& e) {
    std::fprintf(answers, "failed: %s\n", e.what());
    return 1;
  }
}
