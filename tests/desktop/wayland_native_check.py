#!/usr/bin/python3
"""The Linux program as a native Wayland client, under sway without
Xwayland: no X server at all. Sway runs headless as nobody (it will not run
as root); the window's pixels come through wlroots' screencopy (grim), its
keys through a virtual keyboard and clicks through a virtual pointer
(KEYBOARD and POINTER, the driver's own clients of the protocols), each
held on the seat for the whole check: a keyboard that has just appeared
can lose its first key.

  wayland_native_check.py LAYOUT PROGRAM POINTER KEYBOARD SCALE

At the output's SCALE the window is the layout's size in the compositor's
logical pixels and SCALE times that in the buffer's, drawn at that scale
(not blown up). Start, by the keyboard and by the primary button, paints
one circle a move's colour, Restart whitens them, the other buttons press
nothing, and each way to close ends the program with 0.
"""
import json
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import time

APP_ID = "org.tsvetolov.tsvetolov"
TITLE = "Цветолов"
MOVE_COLOURS = {b"\xff\x00\x00", b"\x00\x00\xff", b"\x00\x80\x00", b"\xff\xff\x00"}
DEADLINE = 30  # seconds; a busy machine paints late


def fail(text):
    print("FAILED: " + text)
    sys.exit(1)


def wait_for(what, check, deadline=DEADLINE):
    end = time.monotonic() + deadline
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > end:
            fail("waited %d s for %s" % (deadline, what))
        time.sleep(0.05)


class Sway:
    def __init__(self, scale, xwayland=False):
        """With `xwayland`, its X display too, open to the driver's user."""
        nobody = pwd.getpwnam("nobody")
        self.scratch = tempfile.mkdtemp(prefix="tsvetolov-wayland-")
        os.chmod(self.scratch, 0o755)
        self.home = os.path.join(self.scratch, "home")
        os.mkdir(self.home, 0o700)
        os.chown(self.home, nobody.pw_uid, nobody.pw_gid)
        config = os.path.join(self.scratch, "sway.config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 resolution 1280x1024 scale %s\n"
                    "for_window [app_id=\".*\"] floating enable\n" % scale)
            if xwayland:
                f.write("xwayland enable\n"
                        "for_window [class=\".*\"] floating enable\n"
                        "exec sh -c 'xhost +si:localuser:%s >/dev/null && echo \"$DISPLAY\" >\"$HOME/display.new\" && "
                        "mv \"$HOME/display.new\" \"$HOME/display\"'\n" % pwd.getpwuid(os.getuid()).pw_name)
            else:
                f.write("xwayland disable\n")
        os.chmod(config, 0o644)
        self.log = open(os.path.join(self.scratch, "sway.log"), "w")
        self.env = {"HOME": self.home, "XDG_RUNTIME_DIR": self.home, "XDG_CONFIG_HOME": self.home,
                    "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman",
                    "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
        self.process = subprocess.Popen(
            ["setpriv", "--reuid=%d" % nobody.pw_uid, "--regid=%d" % nobody.pw_gid, "--clear-groups", "--",
             "sway", "--config", config], env=self.env, stdout=self.log, stderr=self.log)
        self.socket = wait_for("sway's sockets", self.sockets)
        if xwayland:
            ready = os.path.join(self.home, "display")
            self.display = wait_for("sway's Xwayland", lambda: os.path.exists(ready) and open(ready).read().strip())

    def sockets(self):
        if self.process.poll() is not None:
            fail("sway ended:\n" + open(self.log.name).read())
        names = os.listdir(self.home)
        wayland = [n for n in names if n.startswith("wayland-") and not n.endswith(".lock")]
        ipc = [n for n in names if n.startswith("sway-ipc.")]
        if not wayland or not ipc:
            return None
        self.env["SWAYSOCK"] = os.path.join(self.home, ipc[0])
        self.env["WAYLAND_DISPLAY"] = wayland[0]
        return wayland[0]

    def msg(self, *args):
        return subprocess.run(["swaymsg"] + list(args), env=self.env, capture_output=True, text=True,
                              timeout=DEADLINE).stdout

    def window(self):
        """The program's toplevel in sway's tree, or None."""
        def walk(node):
            if node.get("app_id") == APP_ID:
                return node
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                found = walk(child)
                if found:
                    return found
            return None
        text = self.msg("-t", "get_tree")
        return walk(json.loads(text)) if text else None

    def pixels(self, x, y, width, height):
        """The buffer's pixels of a logical rectangle, as rows of RGB bytes."""
        shot = subprocess.run(["grim", "-t", "ppm", "-g", "%d,%d %dx%d" % (x, y, width, height), "-"],
                              env=self.env, capture_output=True, timeout=DEADLINE)
        if shot.returncode != 0:
            fail("grim: " + shot.stderr.decode(errors="replace"))
        magic, size, depth, data = shot.stdout.split(b"\n", 3)
        w, h = map(int, size.split())
        return w, h, data

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.scratch, ignore_errors=True)


def read_layout(layout):
    """The form's client area and the buttons' boxes at the layout's own
    density, which is the compositor's logical pixels."""
    text = open(layout, encoding="utf-8").read()
    size = [int(re.search(r"^  %s = (\d+)$" % name, text, re.M).group(1)) for name in ("ClientWidth", "ClientHeight")]
    if not re.search(r"^  PixelsPerInch = 96$", text, re.M):
        fail("the layout is not designed at 96 dpi")
    buttons = {}
    for body in re.findall(r"^  object Button\d: TButton\n(.*?)^  end$", text, re.M | re.S):
        value = {k: v for k, v in re.findall(r"^    (\w+) = (.*)$", body, re.M)}
        box = [int(value[k]) for k in ("Left", "Top", "Width", "Height")]
        buttons[value["Caption"].strip("'")] = box
    return size, buttons


class Device:
    """One of the driver's virtual devices, held on the seat for as long as
    it runs; each line said to it is answered once the compositor has it."""

    def __init__(self, client, env):
        self.process = subprocess.Popen([client], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.answer()

    def answer(self):
        if self.process.stdout.readline() != "ok\n":
            fail("the virtual device %s did not answer" % self.process.args[0])

    def say(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        self.answer()

    def stop(self):
        self.process.stdin.close()
        self.process.wait(DEADLINE)


class Keyboard(Device):
    def type(self, key, held=()):
        """A key pressed and let go, with modifiers (Shift_L) held about it."""
        for name in held:
            self.say("down " + name)
        self.say("down " + key)
        self.say("up " + key)
        for name in reversed(held):
            self.say("up " + name)


class Pointer(Device):
    PRIMARY, MIDDLE, SECONDARY = 272, 274, 273  # Linux's button codes

    def __init__(self, client, sway):
        super().__init__(client, sway.env)
        output = json.loads(sway.msg("-t", "get_outputs"))[0]["rect"]
        self.extent = (output["x"] + output["width"], output["y"] + output["height"])

    def click(self, x, y, button=PRIMARY):
        self.say("move %d %d %d %d" % (x, y, *self.extent))
        self.say("down %d" % button)
        self.say("up %d" % button)


def colours(data):
    counts = {}
    for i in range(0, len(data), 3):
        rgb = data[i:i + 3]
        counts[rgb] = counts.get(rgb, 0) + 1
    return counts


def main():
    global WIDTH, HEIGHT
    (WIDTH, HEIGHT), buttons = read_layout(sys.argv[1])
    program, pointer_client, keyboard_client, scale = sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
    sway = Sway(scale)
    pointer = Pointer(pointer_client, sway)
    keyboard = Keyboard(keyboard_client, sway.env)

    def area():
        """Where the client area is now, in the compositor's logical pixels."""
        window = sway.window()
        rect, inner = window["rect"], window["window_rect"]
        return rect["x"] + inner["x"], rect["y"] + inner["y"], WIDTH, HEIGHT

    def press(caption, button=Pointer.PRIMARY):
        left, top, width, height = buttons[caption]
        x, y, _, _ = area()
        pointer.click(x + left + width // 2, y + top + height // 2, button)

    closes = [("sway's kill", lambda: sway.msg("[app_id=\"%s\"] kill" % APP_ID)),
              ("Exit by the keyboard", lambda: (keyboard.type("Tab", held=["Shift_L"]), keyboard.type("Return"))),
              ("Exit clicked", lambda: press("Выход"))]
    try:
        for close_name, close in closes:
            env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
            env.update(WAYLAND_DISPLAY=sway.socket, XDG_RUNTIME_DIR=sway.home)
            started = subprocess.Popen([program], env=env, stderr=subprocess.PIPE)
            def shown():
                if started.poll() is not None:
                    fail("the program ended with %d before its window showed: %s"
                         % (started.returncode, started.stderr.read().decode(errors="replace")))
                # Floated once sway has applied its rule; where it stays.
                window = sway.window()
                return window if window and window["type"] == "floating_con" else None
            window = wait_for("the window floating in sway's tree", shown)
            if window["name"] != TITLE:
                fail("title %r, not %r" % (window["name"], TITLE))
            if window.get("shell") != "xdg_shell":
                fail("the window is %s, not a native xdg_shell one" % window.get("shell"))
            inner = window["window_rect"]
            if (inner["width"], inner["height"]) != (WIDTH, HEIGHT):
                fail("logical size %dx%d, not %dx%d" % (inner["width"], inner["height"], WIDTH, HEIGHT))

            def frame(want):
                w, h, data = sway.pixels(*area())
                return (w, h, data) if want(colours(data)) else None

            def moves(counts):
                return sum(counts.get(c, 0) for c in MOVE_COLOURS)

            w, h, first = wait_for("the first frame, four white circles",
                                   lambda: frame(lambda c: c.get(b"\xff\xff\xff", 0) > 4000 * scale * scale))
            if (w, h) != (WIDTH * scale, HEIGHT * scale):
                fail("the buffer is %dx%d at scale %d, not %dx%d" % (w, h, scale, WIDTH * scale, HEIGHT * scale))
            if moves(colours(first)):
                fail("a circle is coloured before any move")
            if scale > 1:
                # Blown up, every pixel of the buffer would repeat in a block
                # of scale × scale; drawn at the scale, edges are finer.
                row = WIDTH * scale * 3
                fine = sum(1 for y in range(0, h - 1, scale) for x in range(0, w - 1, scale)
                           if first[y * row + x * 3:y * row + x * 3 + 3] != first[y * row + x * 3 + 3:y * row + x * 3 + 6])
                if fine < 1000:
                    fail("only %d blocks with an edge inside them: blown up, not drawn at scale %d" % (fine, scale))
            print("ok      %s: native, %r, %s, %dx%d logical, %dx%d buffer"
                  % (close_name, window["name"], APP_ID, WIDTH, HEIGHT, w, h))

            # Start has the focus: Enter presses it, and one circle takes
            # a move's colour (a circle is about 80 px across at 96 dpi).
            keyboard.type("Return")
            _, _, after = wait_for("a move's colour after Enter on Start",
                                   lambda: frame(lambda c: moves(c) > 3000 * scale * scale))
            counts = colours(after)
            painted = [c.hex() for c in MOVE_COLOURS if counts.get(c, 0) > 1000 * scale * scale]
            if len(painted) != 1:
                fail("after one move, circles of %s" % painted)
            print("ok      Enter on Start: a circle painted #%s" % painted[0])
            # Tab twice reaches Restart, Enter presses it: four white circles.
            for key in ("Tab", "Tab", "Return"):
                keyboard.type(key)
            wait_for("four white circles after Restart", lambda: frame(lambda c: moves(c) == 0))
            print("ok      Tab, Tab, Enter: Restart whitened the circles")

            # The middle and the secondary button press nothing, on Start
            # or on Exit, for a stated time; the primary presses Start, and
            # Restart.
            for button in (Pointer.MIDDLE, Pointer.SECONDARY):
                press("Старт", button)
                press("Выход", button)
            time.sleep(1)
            if started.poll() is not None:
                fail("a middle or a secondary click on Exit closed the window")
            if moves(colours(sway.pixels(*area())[2])):
                fail("a middle or a secondary click on Start pressed it")
            press("Старт")
            wait_for("a move's colour after a click on Start",
                     lambda: frame(lambda c: moves(c) > 3000 * scale * scale))
            press("С начала")
            wait_for("four white circles after a click on Restart", lambda: frame(lambda c: moves(c) == 0))
            print("ok      the pointer: only the primary button pressed Start, and Restart")

            close()
            try:
                code = started.wait(DEADLINE)
            except subprocess.TimeoutExpired:
                started.kill()
                fail("%s did not end the program" % close_name)
            said = started.stderr.read().decode(errors="replace")
            if code != 0 or said:
                fail("%s: exit code %d, said: %s" % (close_name, code, said))
            print("ok      %s: exit code 0" % close_name)
    finally:
        pointer.stop()
        keyboard.stop()
        sway.stop()


if __name__ == "__main__":
    main()
