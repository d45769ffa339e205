// Weston as the desktop of a native Wayland client. Weston has no IPC that
// tells another client where a window is, so the driver reads two things:
// what the client asks of weston, from weston's own protocol stream (its
// --debug streams, through weston-debug), and the output's pixels, from the
// X11 backend's window on the private outer Xvfb. Input goes through XTest
// on that Xvfb, which weston takes as its seat's pointer and keyboard.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wayland.h"

using Display = struct _XDisplay;

namespace e2e {

class TWeston : public TCompositor {
 public:
  // The weston started with its output as `output` on the X server `host`,
  // its socket at `socket` and its log at `log`; `background` is the
  // colour its weston.ini gives the desktop, which no window shows.
  // Waits for the output to show the desktop, with the protocol stream
  // kept in `stream`. Throws, with weston's log, if weston ends or the
  // time runs out first.
  TWeston(const std::string& host, unsigned long output, int width, int height, const std::string& socket,
          pid_t weston, const std::string& log, const std::string& stream, std::uint32_t background);
  ~TWeston() override;
  TWeston(const TWeston&) = delete;
  TWeston& operator=(const TWeston&) = delete;

  const std::string& socket() const override { return socket_; }
  std::vector<TView> Views() override;
  void MovePointer(int x, int y) override;
  void Button(unsigned button, bool down) override;
  void Key(const std::string& keysym, bool down) override;
  std::vector<std::uint32_t> Grab(int x, int y, int width, int height) override;
  // A click on the window's title bar, as a user activates a window.
  void FocusView(const TView& view) override;
  // A click on the close box that the client draws on its title bar.
  void CloseView(const TView& view) override;
  // Weston's own bindings: the bottom-right corner dragged with Super and
  // the secondary button; Super+Shift+F and Super+Shift+M toggle full
  // screen and maximised.
  void ResizeView(const TView& view, int width, int height) override;
  void FullScreenView(const TView& view, bool on) override;
  void MaximizeView(const TView& view) override;

 private:
  // A click of the primary button there, on the output.
  void Click(int x, int y);
  // The keys pressed in order and let go the other way round, as a
  // binding is typed.
  void Chord(const std::vector<std::string>& keys);
  struct TRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const TRect&) const = default;
  };
  // What one client has asked of weston, and been told.
  struct TSeen {
    std::string title, app_id;
    std::map<std::string, std::optional<TRect>> regions;  // by the region's object, its adds' bounds
    std::optional<TRect> opaque, geometry;
    bool focused = false;
    unsigned changes = 0;  // configures, geometries and opaque regions seen
  };
  // Where a window was last found on the output, and at which change.
  struct TFound {
    TRect window;
    unsigned changes = 0;
  };

  void ReadStream();
  void Take(const std::string& line);
  // The window `client` asks for, found where the output shows it.
  std::optional<TRect> Find(const TSeen& client);
  void Release();

  std::string socket_;
  Display* host_ = nullptr;
  unsigned long output_ = 0;
  int width_ = 0, height_ = 0;  // the output's
  int root_x_ = 0, root_y_ = 0; // where the output is on the host's screen
  std::uint32_t background_ = 0;
  pid_t debug_ = -1;  // weston-debug, which subscribes the stream
  std::ifstream stream_;
  std::string partial_;  // a line not yet ended
  std::map<std::string, TSeen> clients_;  // by weston's name for the client
  std::map<std::string, TFound> found_;
};

}  // namespace e2e
