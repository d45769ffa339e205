#!/usr/bin/python3
"""Start-up under sway: the Linux program as a native Wayland client
against the same program through sway's Xwayland, taking turns on one
sway, from the start of the process to its first frame on the output
(four white circles, read back through screencopy). Medians, and each
run's time.

  bench/wayland_startup.py PROGRAM [RUNS]
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "desktop"))
from wayland_native_check import Sway, wait_for  # noqa: E402

WHITE = b"\xff\xff\xff" * 8  # a run of white pixels, which only the circles have


def white(sway):
    return sway.pixels(0, 0, 1280, 1024)[2].count(WHITE)


def first_frame(sway, program, env):
    """Seconds from the start to the first frame, and the window closed."""
    started = time.monotonic()
    process = subprocess.Popen([program], env=env, stderr=subprocess.DEVNULL)
    # The output holds no white but the circles': dark until the window.
    # Read back as fast as screencopy goes (about 30 ms a frame), no pause.
    while white(sway) <= 1000:
        if process.poll() is not None or time.monotonic() - started > 30:
            sys.exit("no first frame: the program ended or took 30 s")
    took = time.monotonic() - started
    process.terminate()
    process.wait(30)
    wait_for("the window gone", lambda: white(sway) == 0)
    return took


def main():
    program, runs = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 9
    sway = Sway(1, xwayland=True)
    base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    base["XDG_RUNTIME_DIR"] = sway.home
    ways = {"native Wayland": dict(base, WAYLAND_DISPLAY=sway.socket),
            "Xwayland": dict(base, DISPLAY=sway.display)}
    times = {name: [] for name in ways}
    try:
        first_frame(sway, program, ways["Xwayland"])  # Xwayland starts with its first client
        for _ in range(runs):
            for name, env in ways.items():
                times[name].append(first_frame(sway, program, env))
    finally:
        sway.stop()
    for name, taken in times.items():
        print("%-15s median %6.1f ms   runs: %s" % (name, 1000 * statistics.median(taken),
                                                    " ".join("%.0f" % (1000 * t) for t in taken)))
    print("native / Xwayland: %.2f" % (statistics.median(times["native Wayland"]) /
                                       statistics.median(times["Xwayland"])))


main()
