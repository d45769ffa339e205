// KWin, on its virtual backend, as the desktop of a native Wayland client
// or of an X client of its Xwayland. What a user does and sees goes
// through KWin's own interfaces, by a helper of the driver's that stays for
// the desktop's whole life (tests/kwin/helper.cpp): input through its
// fake-input protocol, so that KWin's own bindings see it; pixels through
// its ScreenShot2 interface; and what it knows of its windows, and does to
// them, through KWin scripts, whose print() lands in KWin's log. For an X
// client, what only X has, and where the client area is inside KWin's
// frame, the X driver on the Xwayland tells; the window's id is then X's.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "wayland.h"

namespace e2e {

class TKWin : public TCompositor {
 public:
  // Starts the helper on the KWin whose socket is `socket`, on the session
  // bus `bus`, and waits until KWin answers there. Throws, with KWin's log,
  // if KWin ends or the time runs out first. `scratch` is a directory for
  // the scripts. `x` is the X driver on KWin's Xwayland, for an X client;
  // else null, and the program finds the Wayland display alone. `scale` is
  // the output's, which KWin was started with.
  TKWin(const std::string& helper, const std::string& socket, const std::string& bus, pid_t kwin,
        const std::string& log, const std::string& scratch, TDesktopDriver* x, double scale);
  ~TKWin() override;
  TKWin(const TKWin&) = delete;
  TKWin& operator=(const TKWin&) = delete;

  const std::string& socket() const override { return socket_; }
  std::vector<TView> Views() override { return Script(""); }
  void MovePointer(int x, int y) override;
  void Button(unsigned button, bool down) override;
  void Key(const std::string& keysym, bool down) override;
  std::vector<std::uint32_t> Grab(int x, int y, int width, int height) override;
  // The whole scale, where pixels are read: not at a fractional one, nor
  // at any but 1 for an X client, whose pixels KWin 5.27 enlarges.
  int Scale() override;
  // KWin's own: the window activated, closed as Alt+F4 closes it, its frame
  // resized, put full screen or back, maximised both ways.
  void FocusView(const TView& view) override;
  void CloseView(const TView& view) override;
  void ResizeView(const TView& view, int width, int height) override;
  void FullScreenView(const TView& view, bool on) override;
  void MaximizeView(const TView& view) override;
  // KWin draws the title bar where it gives the window a border: the rows
  // above the client area are then its.
  TTitleBar TitleBar(TWindowId window) override;
  // An X client's app id is none: KWin ties it to a desktop entry by what
  // the client sets on its window, which the X driver reads.
  std::optional<std::string> AppId(TWindowId window) override;
  // X's alone, from the X driver, for an X client.
  std::pair<std::string, std::string> TextProperty(TWindowId window, const char* name) override;
  void SendMessage(TWindowId window, const char* type, const std::vector<long>& data, bool to_window_manager) override;
  std::vector<std::pair<int, int>> IconSizes(TWindowId window) override;
  void Move(TWindowId window, int x, int y) override;
  std::size_t TopLevelsShown() override;
  TWindowId GoneWindow() override;

 private:
  // Runs a KWin script that does `action` to the window `c` whose id is
  // `target` (if any), and then tells every window as KWin has it.
  std::vector<TView> Script(const std::string& action, long target = 0);
  std::string Ask(const std::string& line);
  void Release();

  std::string socket_, log_, scratch_;
  TDesktopDriver* x_ = nullptr;  // the X driver, for an X client
  pid_t kwin_ = 0;
  pid_t helper_ = -1;
  int in_ = -1, out_ = -1;
  std::size_t log_read_ = 0;  // how much of KWin's log the scripts' answers have been looked for in
  int scripts_ = 0;
  double scale_ = 1;
  // KWin's ids for its windows, which are UUIDs, as the driver's numbers:
  // an X client's X window, else a count.
  std::map<std::string, long> ids_;
  std::map<long, bool> bordered_;  // by id, as the last script told
};

}  // namespace e2e
