#!/usr/bin/env python3
"""Cold start of the window client: seconds from starting `jiema` to its login window being mapped,
on a private Xvfb display with an empty configuration folder. The first start warms the file cache and
is not counted.

usage: cold_start.py CLIENT [REPETITIONS]   (prints one line: median and every run, in ms)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def window_shown(env):
    # xdotool's --name pattern does not match non-ASCII titles, so list the mapped windows' names.
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "", "getwindowname", "%@"],
                           env=env, capture_output=True, text=True)
    return "登录" in found.stdout.splitlines()


def measure(client, repetitions):
    """Median and runs in milliseconds, or None when the client or the X tools are missing."""
    if not os.path.exists(client) or not shutil.which("Xvfb") or not shutil.which("xdotool"):
        return None
    display = ":%d" % (150 + os.getpid() % 100)
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    runs = []
    try:
        with tempfile.TemporaryDirectory() as config:
            env = dict(os.environ, DISPLAY=display, XDG_CONFIG_HOME=config)
            deadline = time.monotonic() + 10
            while subprocess.run(["xdotool", "getdisplaygeometry"], env=env,
                                 capture_output=True).returncode != 0:
                if time.monotonic() > deadline:
                    return None
                time.sleep(0.05)
            for i in range(repetitions + 1):
                start = time.monotonic()
                client_process = subprocess.Popen([client], env=env, stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL)
                while not window_shown(env) and time.monotonic() - start < 30:
                    time.sleep(0.002)
                elapsed = (time.monotonic() - start) * 1000
                client_process.kill()
                client_process.wait()
                if i > 0:
                    runs.append(elapsed)
    finally:
        xvfb.kill()
        xvfb.wait()
    return statistics.median(runs), runs


if __name__ == "__main__":
    result = measure(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 5)
    if result is None:
        print("not measurable here (client, Xvfb or xdotool missing)")
        sys.exit(1)
    median, runs = result
    print("median %.0f ms; runs: %s" % (median, ", ".join("%.0f" % r for r in runs)))
