// The driver's hands and eyes on a KWin desktop, for as long as it runs:
// a fake-input device, KWin's screenshots and its scripts, each asked for
// by a line on standard input and answered on standard output once KWin
// has taken it ("ok", or "error: why").
//   key down|up KEYSYM      an XKB key name of the US layout (Tab, space, Shift_L)
//   move X Y                the pointer, to a place in the layout's coordinates
//   button down|up CODE     a Linux button code (BTN_LEFT is 272)
//   grab X Y W H SCALE      "ok W H", then the area's pixels in the output's own, SCALE of them
//                           each way to a layout pixel, 3 bytes each (RGB), row by row
//   script FILE             the KWin script in FILE loaded and run, and the one before it
//                           unloaded; its print() goes to KWin's standard error
#include <fcntl.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

struct TGlobals {
  org_kde_kwin_fake_input* input = nullptr;
};

void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
    static_cast<TGlobals*>(data)->input = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemove};

// The key that gives a keysym at its first level, as an evdev code; 0 if none.
uint32_t EvdevCodeOf(xkb_keymap* keymap, const char* name) {
  const xkb_keysym_t keysym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
    const xkb_keysym_t* syms;
    if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) == 1 && syms[0] == keysym) return code - 8;
  }
  return 0;
}

void Answer(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

// The area as KWin shows it, in the output's own pixels (`scale` of them
// each way for a logical one), into a pipe that KWin fills once it has
// answered; nothing if it refused.
bool Grab(QDBusInterface& screenshot, int x, int y, int width, int height, int scale) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  const QDBusReply<QVariantMap> reply =
      screenshot.call("CaptureArea", x, y, static_cast<uint>(width), static_cast<uint>(height),
                      QVariantMap{{"native-resolution", true}}, QVariant::fromValue(QDBusUnixFileDescriptor(fds[1])));
  close(fds[1]);
  std::string bytes;
  if (reply.isValid()) {
    char buffer[65536];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (!reply.isValid()) {
    Answer("error: KWin gave no screenshot: " + reply.error().message().toStdString());
    return false;
  }
  const QVariantMap& results = reply.value();
  const int w = results.value("width").toInt(), h = results.value("height").toInt();
  const int stride = results.value("stride").toInt();
  if (w != width * scale || h != height * scale || stride < 4 * w || bytes.size() < static_cast<std::size_t>(stride) * h) {
    Answer("error: KWin's screenshot is " + std::to_string(w) + "x" + std::to_string(h) + " in " +
           std::to_string(bytes.size()) + " bytes");
    return false;
  }
  // 32 bits a pixel, 0xAARRGGBB in the machine's order.
  std::string rgb;
  rgb.reserve(static_cast<std::size_t>(3 * w * h));
  for (int row = 0; row < h; ++row)
    for (int column = 0; column < w; ++column) {
      uint32_t p;
      std::memcpy(&p, bytes.data() + static_cast<std::size_t>(row) * stride + 4 * column, 4);
      rgb += static_cast<char>(p >> 16 & 0xFF);
      rgb += static_cast<char>(p >> 8 & 0xFF);
      rgb += static_cast<char>(p & 0xFF);
    }
  Answer("ok " + std::to_string(w) + " " + std::to_string(h));
  std::fwrite(rgb.data(), 1, rgb.size(), stdout);
  std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  // KWin is up once it answers on the bus.
  QDBusInterface kwin("org.kde.KWin", "/KWin", "org.kde.KWin", bus);
  bool up = false;
  for (int tries = 0; tries < 400 && !up; ++tries) {
    up = QDBusReply<int>(kwin.call("currentDesktop")).isValid();
    if (!up) QThread::msleep(50);
  }
  if (!up) {
    std::fprintf(stderr, "kwin helper: KWin never answered on the bus\n");
    return 1;
  }
  wl_display* display = wl_display_connect(nullptr);
  TGlobals globals;
  if (display) {
    wl_registry_add_listener(wl_display_get_registry(display), &kRegistry, &globals);
    wl_display_roundtrip(display);
  }
  if (!globals.input) {
    std::fprintf(stderr, "kwin helper: KWin offers no fake input (is KWIN_WAYLAND_NO_PERMISSION_CHECKS set?)\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(globals.input, "tsvetolov tests", "drives the program under test");
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  const xkb_rule_names us = {"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  if (!keymap) {
    std::fprintf(stderr, "kwin helper: no US keymap\n");
    return 1;
  }
  // The seat has no keyboard until the first fake key, which is lost.
  const uint32_t shift = EvdevCodeOf(keymap, "Shift_L");
  org_kde_kwin_fake_input_keyboard_key(globals.input, shift, WL_KEYBOARD_KEY_STATE_PRESSED);
  org_kde_kwin_fake_input_keyboard_key(globals.input, shift, WL_KEYBOARD_KEY_STATE_RELEASED);
  if (wl_display_roundtrip(display) < 0) return 1;
  QDBusInterface screenshot("org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", bus);
  QDBusInterface scripting("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", bus);
  Answer("ok");
  int scripts = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, stdin)) {
    char what[8] = "", name[4000] = "";
    int x = 0, y = 0, width = 0, height = 0, scale = 1;
    unsigned code = 0;
    bool done = false;
    if (std::sscanf(line, "key %7s %63s", what, name) == 2) {
      code = EvdevCodeOf(keymap, name);
      if (code)
        org_kde_kwin_fake_input_keyboard_key(globals.input, code, std::strcmp(what, "down") == 0
                                                                      ? WL_KEYBOARD_KEY_STATE_PRESSED
                                                                      : WL_KEYBOARD_KEY_STATE_RELEASED);
      done = code != 0;
    } else if (std::sscanf(line, "move %d %d", &x, &y) == 2) {
      org_kde_kwin_fake_input_pointer_motion_absolute(globals.input, wl_fixed_from_int(x), wl_fixed_from_int(y));
      done = true;
    } else if (std::sscanf(line, "button %7s %u", what, &code) == 2) {
      org_kde_kwin_fake_input_button(globals.input, code,
                                     std::strcmp(what, "down") == 0 ? WL_POINTER_BUTTON_STATE_PRESSED
                                                                    : WL_POINTER_BUTTON_STATE_RELEASED);
      done = true;
    } else if (std::sscanf(line, "grab %d %d %d %d %d", &x, &y, &width, &height, &scale) == 5) {
      Grab(screenshot, x, y, width, height, scale);
      continue;
    } else if (std::sscanf(line, "script %3999s", name) == 1) {
      // KWin loads the file and runs it later, so the script before is
      // unloaded only now, its output long read.
      const QString prefix = "tsvetolov-" + QString::number(getpid()) + "-";
      if (scripts > 0) scripting.call("unloadScript", prefix + QString::number(scripts));
      const QString plugin = prefix + QString::number(++scripts);
      const QDBusReply<int> id = scripting.call("loadScript", QString(name), plugin);
      if (!id.isValid() || id.value() < 0) {
        Answer("error: KWin did not load the script " + std::string(name));
        continue;
      }
      QDBusInterface script("org.kde.KWin", "/" + QString::number(id.value()), "org.kde.kwin.Script",
                            bus);
      const QDBusMessage ran = script.call("run");
      if (ran.type() == QDBusMessage::ErrorMessage) {
        Answer("error: KWin did not run the script: " + ran.errorMessage().toStdString());
        continue;
      }
      Answer("ok");
      continue;
    } else {
      Answer("error: not understood: " + std::string(line));
      continue;
    }
    if (!done) {
      Answer("error: no such key: " + std::string(name));
      continue;
    }
    if (wl_display_roundtrip(display) < 0) {
      std::fprintf(stderr, "kwin helper: KWin went away\n");
      return 1;
    }
    Answer("ok");
  }
  wl_display_disconnect(display);
  return 0;
}
