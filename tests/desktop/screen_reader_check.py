#!/usr/bin/python3
"""Orca, the desktop's screen reader, hears the program: after every press
of Start, the move it called (a repeated move too), and on Tab each button's
name, in the tab order.

    screen_reader_check.py [--log=FILE] DRIVER...

DRIVER is the end-to-end driver's line entry point (e2e_drive) with its
arguments: it starts the private desktop (an X server, a headless sway or
GNOME's shell; beside a native program, an Xwayland for Orca) and the
program on it, says the layout's texts (the window's title, the moves, the
buttons in tab order) as the program's own layer reads them, and types at
the program when told. This
side is Orca's: a session bus of its own (dbus-run-session) with the
accessibility bus on it, speech-dispatcher speaking through espeak-ng into
/dev/null, and Orca, in a HOME and XDG directories that are removed
afterwards. What Orca speaks is read from its debug file, its
"SPEECH OUTPUT:" lines; --log keeps that file.

Orca's session runs in a PID namespace of its own: Orca will not start
while another Orca of the same user runs (a parallel test, a user's own),
and nothing it starts outlives the test.
"""

import json
import os
import re
import shutil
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


class Driver:
    """The driver's line entry point: one line said, one line answered."""

    def __init__(self, to_fd, from_fd):
        self.to = os.fdopen(to_fd, "wb", buffering=0)
        self.answers = os.fdopen(from_fd, "rb", buffering=0)

    def line(self):
        line = self.answers.readline()
        if not line:
            fail("the driver ended; its output and the program's are below")
        return line.decode("utf-8").rstrip("\n")

    def ask(self, line):
        self.to.write((line + "\n").encode("utf-8"))
        return self.line()

    def do(self, line):
        answer = self.ask(line)
        if answer != "ok":
            fail(f"the driver, told '{line}': {answer}")


def speech_dispatcher(tmp):
    """speech-dispatcher in the foreground, its configuration private:
    espeak-ng's speech written to /dev/null, since there is no sound card.
    Played by its own module into ALSA's null device, speech was seen to
    hang under load, and Orca with it, waiting to interrupt it."""
    conf = os.path.join(tmp, "speech-dispatcher")
    os.makedirs(os.path.join(conf, "modules"))
    os.symlink("/etc/speech-dispatcher/clients", os.path.join(conf, "clients"))
    with open(os.path.join(conf, "modules", "espeak-ng-silent.conf"), "w") as f:
        f.write('GenericExecuteSynth "printf %s \\\'$DATA\\\' | espeak-ng -v $VOICE --stdin --stdout >/dev/null"\n'
                'GenericCmdDependency "espeak-ng"\nGenericLanguage "en" "en-us" "utf-8"\n'
                'AddVoice "en" "MALE1" "en-us"\nDefaultVoice "en-us"\n')
    with open(os.path.join(conf, "speechd.conf"), "w") as f:
        # A module opens a sound device as it starts, whatever it then does
        f.write('LogLevel 3\nLogDir "%s"\nAudioOutputMethod "alsa"\nAudioALSADevice "null"\n'
                'AddModule "espeak-ng" "sd_generic" "espeak-ng-silent.conf"\nDefaultModule espeak-ng\n'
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


def inside(tmp, driver, title, moves, buttons):
    """Within the private session bus and PID namespace."""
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

        # The window may be active as soon as it maps, with the pointer over
        # it: its title counts from the program's start. The program is on
        # this session's bus, whose accessibility bus Orca listens on.
        mark = speech.count()
        driver.do("start DBUS_SESSION_BUS_ADDRESS=" + os.environ["DBUS_SESSION_BUS_ADDRESS"])

        def state():
            return driver.ask("running")

        def alive():
            return orca.poll() is None and state() == "yes"

        def ended():
            program = state()
            return ("" if program == "yes" else f"; the program {program}") + \
                ("" if orca.poll() is None else f"; Orca exited with {orca.returncode}")

        def key(name):
            driver.do("key " + name)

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
        if state() != "yes":
            fail(f"the program {state()} during the test")
        print(f"OK: {PRESSES} presses, each move spoken ({repeats} of them a repeat of the move before), "
              f"{len(buttons)} Tabs in tab order; slowest {slowest:.2f} s from key to speech", flush=True)
    finally:
        stop_all()


def main():
    args = sys.argv[1:]
    if args and args[0] == "--inside":
        # The report goes to the test's own output, apart from the services'
        sys.stdout = open(int(args[1]), "w", buffering=1, closefd=False)
        layout = json.loads(args[5])
        inside(args[4], Driver(int(args[2]), int(args[3])), layout["title"], layout["move"], layout["button"])
        return
    log = None
    if args and args[0].startswith("--log="):
        log = args.pop(0)[len("--log="):]
    if not args:
        sys.exit(__doc__)

    tmp = tempfile.mkdtemp(prefix="tsv-orca-")
    driver = None
    try:
        env = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LANG": "C.UTF-8"}
        for var, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache"), ("XDG_STATE_HOME", "state"),
                         ("XDG_RUNTIME_DIR", "runtime")):
            env[var] = os.path.join(tmp, sub)
            os.mkdir(env[var], 0o700)
        # Nothing of the settings daemon's either
        env["GSETTINGS_BACKEND"] = "memory"

        # The desktop outside the PID namespace: X's lock files name process
        # ids, which must mean the same to every server. The driver says
        # how to reach it, and the layout's texts.
        driver_out = open(os.path.join(tmp, "driver.out"), "w")
        driver = subprocess.Popen(args, env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=driver_out,
                                  bufsize=0)
        layout = {"title": None, "move": [], "button": []}
        while True:
            line = driver.stdout.readline().decode("utf-8").rstrip("\n")
            if line == "ready":
                break
            if not line or line.startswith("failed: "):
                fail("the driver did not start the desktop: " + (line or "it ended")
                     + "\n" + open(driver_out.name, errors="replace").read()[-4000:])
            kind, _, text = line.partition(" ")
            if kind == "env":
                name, _, value = text.partition("=")
                env[name] = value
            elif kind == "title":
                layout["title"] = text
            else:
                layout[kind].append(text)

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
        to, answers = driver.stdin.fileno(), driver.stdout.fileno()
        code = subprocess.call(["unshare", "--pid", "--fork", "--mount-proc", "--kill-child",
                                "dbus-run-session", "--config-file=" + bus_conf, "--",
                                sys.executable, os.path.abspath(__file__), "--inside", str(report), str(to),
                                str(answers), tmp, json.dumps(layout)],
                               env=env, pass_fds=[report, to, answers], stdout=session_out, stderr=session_out)
        sys.stdout.flush()
        if log and os.path.exists(os.path.join(tmp, "orca-debug.log")):
            shutil.copyfile(os.path.join(tmp, "orca-debug.log"), log)
        if code:
            for name in ("driver.out", "orca.out", "speech-dispatcher.out", "session.out"):
                path = os.path.join(tmp, name)
                if os.path.exists(path) and os.path.getsize(path):
                    print(f"--- {name}:\n" + open(path, errors="replace").read()[-4000:])
        sys.exit(code)
    finally:
        if driver:
            # At the end of its input it ends the program and the desktop.
            driver.stdin.close()
            try:
                driver.wait(60)
            except subprocess.TimeoutExpired:
                driver.kill()
                driver.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
