// Sway as the desktop of a native Wayland client, which no other client
// can see or drive: its windows as sway's IPC tells them, their pixels
// through screencopy (grim), and a keyboard and a pointer of the driver's
// own on the seat, which a headless sway has not. Each device is a small
// client of the virtual-device protocols that stays for the desktop's
// whole life, since a keyboard that has just appeared can lose its first
// key.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// A toplevel as sway shows it; its client area in the layout's
// coordinates, which are the output's pixels at a scale of 1.
struct TView {
  long id = 0;  // sway's container id, which its commands' criteria name
  std::string app_id, title, type;
  int x = 0, y = 0, width = 0, height = 0;
  // What sway's border and title bar add to the client area's size.
  int frame_width = 0, frame_height = 0;
  bool focused = false, visible = false, full_screen = false;
  pid_t pid = 0;
};

// The helpers that a native desktop runs for the driver.
struct TWaylandDevices {
  std::string keyboard, pointer;
};

class TSway {
 public:
  // Waits for the sockets of a sway started with `runtime` as its runtime
  // directory, then puts the devices on its seat. Throws, with sway's log,
  // if sway ends or the time runs out first.
  TSway(const std::string& runtime, pid_t sway, const std::string& log, const TWaylandDevices& devices);
  ~TSway();
  TSway(const TSway&) = delete;
  TSway& operator=(const TSway&) = delete;

  // The Wayland display as a client names it: the socket's whole path.
  const std::string& socket() const { return socket_; }

  std::vector<TView> Views();
  // Runs a sway command, such as "[con_id=4] kill"; throws if sway refuses.
  void Command(const std::string& command);

  // Input through the seat, in the layout's coordinates; `button` is X's
  // number: 1 the primary, 2 the middle, 3 the secondary.
  void MovePointer(int x, int y);
  void Button(unsigned button, bool down);
  void Key(const std::string& keysym, bool down);

  // The output's pixels in a rectangle, as 0xRRGGBB, row by row.
  std::vector<std::uint32_t> Grab(int x, int y, int width, int height);

 private:
  struct TDevice {
    pid_t pid = -1;
    int in = -1, out = -1;  // its standard input and output
  };
  std::string Ipc(std::uint32_t type, const std::string& payload);
  TDevice StartDevice(const std::string& path);
  void Say(TDevice& device, const std::string& line);
  void Answered(TDevice& device);
  static void StopDevice(TDevice& device);
  // Ends the devices and the IPC connection.
  void Release();

  std::string socket_;
  int ipc_ = -1;
  int output_width_ = 0, output_height_ = 0;
  TDevice keyboard_, pointer_;
};

}  // namespace e2e
