#!/usr/bin/python3
"""Orca, the desktop's screen reader, hears the program: after every press
of Start, the move it called (a repeated move too), and on Tab each button's
name, in the tab order.

    screen_reader_check.py [--log=FILE] [--wayland=KEYBOARD] LAYOUT PROGRAM [ARG...]

LAYOUT is the program's layout file, whence the move texts, the window's
title and the buttons' captions and tab order. Everything runs on a private
desktop: an Xvfb server, or with --wayland a headless sway (with its
Xwayland, for Orca), the program a native client of it, typed at through
KEYBOARD, the suite's virtual keyboard; a session bus of its own (dbus-run-session) with the
accessibility bus on it, speech-dispatcher speaking through espeak-ng into
ALSA's null device, and Orca, in a HOME and XDG directories that are removed
afterwards. What Orca speaks is read from its debug file, its
"SPEECH OUTPUT:" lines; --log keeps that file.

The session runs in a PID namespace of its own: Orca will not start while
another Orca of the same user runs (a parallel test, a user's own), and
nothing it starts outlives the test.
"""

import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import tty

# Every wait ends as soon as what it waits for is spoken. Measured: Orca
# speaks within a second of its start and the window 0.2 s after it is
# focused; a key is spoken within 0.15 s, on six cores or on two with a
# build beside it. The deadlines leave a slower machine room.
START_DEADLINE = 60.0
STEP_DEADLINE = 30.0
# A move repeats the one before once in 16 presses: 60 presses bring a
# repeat 98 times in 100.
PRESSES = 60


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def read_layout(path):
    """The window's title, the move texts and the buttons' captions in tab
    order, from the layout file."""
    title, moves, buttons = None, [], []
    depth, kind, caption, tab_order = 0, None, None, None
    in_lines = False
    for raw in open(path, encoding="utf-8"):
        line = raw.strip()
        m = re.match(r"object \w+: (\w+)$", line)
        if m:
            depth += 1
            kind, caption, tab_order = m.group(1), None, None
            continue
        if line == "end":
            if kind == "TButton":
                buttons.append((tab_order, caption))
            depth -= 1
            kind = None
            continue
        if in_lines:
            m = re.match(r"'(.*)'(\))?$", line)
            moves.append(m.group(1))
            in_lines = m.group(2) is None
            continue
        if line == "Lines.Strings = (":
            in_lines = True
        m = re.match(r"Caption = '(.*)'$", line)
        if m:
            if depth == 1:
                title = m.group(1)
            caption = m.group(1)
        m = re.match(r"TabOrder = (\d+)$", line)
        if m:
            tab_order = int(m.group(1))
    if not (title and len(moves) == 16 and len(buttons) == 3):
        fail(f"{path}: expected a title, 16 moves and 3 buttons; read {title!r}, {moves}, {buttons}")
    return title, moves, [c for _, c in sorted(buttons)]


class Speech:
    """What Orca speaks, line by line, as it writes its debug file.

    Orca opens the debug file with Python's default buffering, which holds
    8 KB back from a plain file; a terminal makes it write line by line. So
    Orca writes to a pseudo-terminal, and this copies each line to the log
    file and keeps what it spoke."""

    def __init__(self, log_path):
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        self.log = open(log_path, "wb")
        self.spoken = []  # (time, text) for each SPEECH OUTPUT line
        self.changed = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        pending = b""
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.log.write(chunk)
            self.log.flush()
            pending += chunk
            *lines, pending = pending.split(b"\n")
            for line in lines:
                m = re.search(rb"SPEECH OUTPUT: '(.*)' ?\{'established'", line)
                if m:
                    with self.changed:
                        self.spoken.append((time.monotonic(), m.group(1).decode("utf-8", "replace")))
                        self.changed.notify_all()

    def wait(self, start, pick, deadline, alive):
        """The index of the first line spoken from index start on that
        pick() accepts; None when none comes by the deadline or alive()
        turns false."""
        end = time.monotonic() + deadline
        with self.changed:
            while True:
                for i in range(start, len(self.spoken)):
                    if pick(self.spoken[i][1]):
                        return i
                left = end - time.monotonic()
                if left <= 0 or not alive():
                    return None
                self.changed.wait(min(left, 0.5))

    def at(self, i):
        with self.changed:
            return self.spoken[i]

    def since(self, start):
        with self.changed:
            return [text for _, text in self.spoken[start:]]

    def count(self):
        with self.changed:
            return len(self.spoken)


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


# Under sway, the virtual keyboard, held on the seat from before the window
# shows: one that has just appeared can lose its first key.
keyboard = None


def key(name):
    # To whatever has the focus: the program's window
    if keyboard:
        keyboard.type(name)
        return
    r = run(["xdotool", "key", name])
    if r.returncode:
        fail(f"xdotool key {name}: {r.stdout.strip()}")


def speech_dispatcher(tmp):
    """speech-dispatcher in the foreground, its configuration private: espeak-ng,
    played into ALSA's null device, since there is no sound card."""
    conf = os.path.join(tmp, "speech-dispatcher")
    os.mkdir(conf)
    for sub in ("modules", "clients"):
        os.symlink(os.path.join("/etc/speech-dispatcher", sub), os.path.join(conf, sub))
    with open(os.path.join(conf, "speechd.conf"), "w") as f:
        f.write('LogLevel 3\nLogDir "%s"\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                'AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"\nDefaultModule espeak-ng\n'
                'Include "clients/*.conf"\n' % tmp)
    socket = os.path.join(os.environ["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
    proc = subprocess.Popen(["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", conf],
                            stdout=open(os.path.join(tmp, "speech-dispatcher.out"), "w"),
                            stderr=subprocess.STDOUT)
    end = time.monotonic() + START_DEADLINE
    while not os.path.exists(socket):
        if proc.poll() is not None or time.monotonic() > end:
            fail(f"speech-dispatcher did not open {socket}")
        time.sleep(0.05)
    return proc


def find_window(title, program, deadline):
    end = time.monotonic() + deadline
    while time.monotonic() < end and program.poll() is None:
        if "WAYLAND_DISPLAY" in os.environ:
            # Sway focuses a new window itself; the program's is to be native.
            r = run(["swaymsg", "-t", "get_tree"])
            if r.returncode == 0 and '"name": "%s"' % title in r.stdout and '"focused": true' in r.stdout \
                    and '"shell": "xdg_shell"' in r.stdout:
                return None
        else:
            r = run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(title)])
            if r.returncode == 0 and r.stdout.split():
                return r.stdout.split()[0]
        time.sleep(0.1)
    fail(f"no visible window titled {title!r} within {deadline:.0f} s (program "
         + ("running)" if program.poll() is None else f"exited with {program.returncode})"))


def inside(tmp, layout, program):
    """Within the private session bus and PID namespace."""
    title, moves, buttons = read_layout(layout)
    started = time.monotonic()
    procs = []

    def stop_all():
        for p in reversed(procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()

    try:
        # Qt turns its accessibility on only when the bus says it is wanted.
        r = run(["gdbus", "call", "--session", "--dest", "org.a11y.Bus", "--object-path", "/org/a11y/bus",
                 "--method", "org.freedesktop.DBus.Properties.Set", "org.a11y.Status", "IsEnabled", "<true>"])
        if r.returncode:
            fail("could not enable the accessibility bus: " + r.stdout.strip())
        procs.append(speech_dispatcher(tmp))

        speech = Speech(os.path.join(tmp, "orca-debug.log"))
        orca = subprocess.Popen(["orca", "--disable", "braille", "--debug-file=" + speech.path],
                                stdout=open(os.path.join(tmp, "orca.out"), "w"), stderr=subprocess.STDOUT)
        procs.append(orca)
        if speech.wait(0, lambda t: True, START_DEADLINE, lambda: orca.poll() is None) is None:
            fail(f"Orca spoke nothing within {START_DEADLINE:.0f} s of its start"
                 + ("" if orca.poll() is None else f"; it exited with {orca.returncode}"))
        orca_up = time.monotonic()

        if "TSV_KEYBOARD" in os.environ:
            global keyboard
            from wayland_native_check import Keyboard
            keyboard = Keyboard(os.environ["TSV_KEYBOARD"], os.environ)
            procs.append(keyboard.process)

        # The window may be active as soon as it maps, with the pointer over
        # it: its title counts from the program's start.
        mark = speech.count()
        app = subprocess.Popen(program, stdout=open(os.path.join(tmp, "program.out"), "w"),
                               stderr=subprocess.STDOUT)
        procs.append(app)

        def alive():
            return app.poll() is None and orca.poll() is None

        def ended():
            return "".join(f"; {name} exited with {p.returncode}"
                           for name, p in (("the program", app), ("Orca", orca)) if p.poll() is not None)

        window = find_window(title, app, START_DEADLINE)
        if window:
            r = run(["xdotool", "windowfocus", "--sync", window])
            if r.returncode:
                fail("could not focus the window: " + r.stdout.strip())
        seen = speech.wait(mark, lambda t: title in t, START_DEADLINE, alive)
        if seen is None:
            fail(f"Orca did not speak the window's title {title!r} within {START_DEADLINE:.0f} s; "
                 f"it spoke {speech.since(mark)}{ended()}")
        window_seen = time.monotonic()
        print(f"Orca up {orca_up - started:.1f} s after the start, the window spoken "
              f"{window_seen - orca_up:.1f} s after that", flush=True)

        def move_in(text):
            found = [m for m in moves if m in text]
            return max(found, key=len) if found else None

        # Every press is heard once: one move spoken per press, no fewer and
        # no more, so a repeat that goes unspoken cannot hide behind another
        # press's second announcement.
        heard, repeats, slowest = [], 0, 0.0
        start_from = seen + 1
        for press in range(1, PRESSES + 1):
            before = speech.count()
            pressed = time.monotonic()
            key("space")
            early = [t for t in speech.since(start_from)[:before - start_from] if move_in(t)]
            if early:
                fail(f"before press {press} of Start, Orca spoke another move: {early} after {heard}")
            i = speech.wait(before, move_in, STEP_DEADLINE, alive)
            if i is None:
                fail(f"press {press} of Start: Orca spoke no move within {STEP_DEADLINE:.0f} s; "
                     f"it spoke {speech.since(before)}{ended()}")
            slowest = max(slowest, speech.at(i)[0] - pressed)
            move = move_in(speech.at(i)[1])
            if heard and move == heard[-1]:
                repeats += 1
            heard.append(move)
            print(f"press {press}: {speech.at(i)[1]!r}", flush=True)
            start_from = i + 1

        for expected in buttons[1:] + buttons[:1]:
            before = speech.count()
            pressed = time.monotonic()
            key("Tab")
            i = speech.wait(before, lambda t: any(b in t for b in buttons), STEP_DEADLINE, alive)
            if i is None:
                fail(f"Tab to {expected!r}: Orca spoke no button's name within {STEP_DEADLINE:.0f} s; "
                     f"it spoke {speech.since(before)}{ended()}")
            said = speech.at(i)[1]
            if not said.startswith(expected):
                fail(f"Tab to {expected!r}: Orca spoke {said!r}")
            slowest = max(slowest, speech.at(i)[0] - pressed)
            print(f"Tab: {said!r}", flush=True)

        extra = [t for t in speech.since(start_from) if move_in(t)]
        if extra:
            fail(f"Orca spoke more moves than the {PRESSES} presses called: {extra} after {heard}")
        if app.poll() is not None:
            fail(f"the program exited with {app.returncode} during the test")
        print(f"OK: {PRESSES} presses, each move spoken ({repeats} of them a repeat of the move before), "
              f"{len(buttons)} Tabs in tab order; slowest {slowest:.2f} s from key to speech", flush=True)
    finally:
        stop_all()


def main():
    args = sys.argv[1:]
    if args and args[0] == "--inside":
        # The report goes to the test's own output, apart from the services'
        sys.stdout = open(int(args[1]), "w", buffering=1, closefd=False)
        inside(args[2], args[3], args[4:])
        return
    log = None
    if args and args[0].startswith("--log="):
        log = args.pop(0)[len("--log="):]
    wayland = None
    if args and args[0].startswith("--wayland="):
        wayland = os.path.abspath(args.pop(0)[len("--wayland="):])
    if len(args) < 2:
        sys.exit(__doc__)
    layout, program = os.path.abspath(args[0]), [os.path.abspath(args[1])] + args[2:]

    tmp = tempfile.mkdtemp(prefix="tsv-orca-")
    xvfb = sway = None
    try:
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8"}
        for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state"),
                         ("XDG_RUNTIME_DIR", "runtime")):
            env[var] = os.path.join(tmp, sub)
            os.mkdir(env[var], 0o700)
        # Nothing of the settings daemon's either
        env["GSETTINGS_BACKEND"] = "memory"

        if wayland:
            # Sway's socket by its whole path: the session's runtime
            # directory is this test's own. Its Xwayland too, as a Wayland
            # desktop has: Orca 43 reads its keyboard's map from X.
            sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
            from wayland_native_check import Sway
            sway = Sway(1, xwayland=True)
            env["WAYLAND_DISPLAY"] = os.path.join(sway.home, sway.socket)
            env["SWAYSOCK"] = sway.env["SWAYSOCK"]
            env["DISPLAY"] = sway.display
            env["TSV_KEYBOARD"] = wayland
        else:
            # The display outside the PID namespace: X's lock files name process
            # ids, which must mean the same to every server.
            r, w = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                    pass_fds=[w], stdout=subprocess.DEVNULL,
                                    stderr=open(os.path.join(tmp, "xvfb.out"), "w"))
            os.close(w)
            number = b""
            end = time.monotonic() + START_DEADLINE
            while not number.endswith(b"\n") and time.monotonic() < end:
                if not select.select([r], [], [], max(0.0, end - time.monotonic()))[0]:
                    break
                chunk = os.read(r, 16)
                if not chunk:
                    break
                number += chunk
            os.close(r)
            if not number.strip():
                fail("Xvfb did not start")
            env["DISPLAY"] = ":" + number.decode().strip()

        # The session bus as Debian's, but for its socket, which the stock
        # one leaves in /tmp when the bus is ended
        bus_conf = os.path.join(tmp, "session.conf")
        with open(bus_conf, "w") as f:
            f.write('<busconfig><type>session</type><keep_umask/><listen>unix:dir=%s</listen>'
                    '<auth>EXTERNAL</auth><standard_session_servicedirs/><policy context="default">'
                    '<allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>'
                    '<allow own="*"/></policy></busconfig>\n' % env["XDG_RUNTIME_DIR"])
        # The buses' and the services' chatter goes to a file, shown on failure
        session_out = open(os.path.join(tmp, "session.out"), "w")
        report = os.dup(1)
        code = subprocess.call(["unshare", "--pid", "--fork", "--mount-proc", "--kill-child",
                                "dbus-run-session", "--config-file=" + bus_conf, "--",
                                sys.executable, os.path.abspath(__file__), "--inside", str(report), tmp, layout]
                               + program, env=env, pass_fds=[report], stdout=session_out, stderr=session_out)
        sys.stdout.flush()
        if log and os.path.exists(os.path.join(tmp, "orca-debug.log")):
            shutil.copyfile(os.path.join(tmp, "orca-debug.log"), log)
        if code:
            for name in ("program.out", "orca.out", "speech-dispatcher.out", "session.out"):
                path = os.path.join(tmp, name)
                if os.path.exists(path) and os.path.getsize(path):
                    print(f"--- {name}:\n" + open(path, errors="replace").read()[-4000:])
        sys.exit(code)
    finally:
        if xvfb:
            xvfb.send_signal(signal.SIGTERM)
            xvfb.wait()
        if sway:
            sway.stop()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
