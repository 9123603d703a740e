#!/usr/bin/env python3
"""The program's start-up beside a bare QWebEngineView, run for run.

Each round starts three fresh processes, one after the other, taking turns
at going first: "startup_bench --once PORTAL" (the real window),
"bare_view_bench PORTAL" and "bare_view_bench --text PORTAL" (the bare view
in a window of the program's size above one line of Korean text: what any
window showing Korean beside the page costs). For each it notes the time
from spawning the process to the stand-in's receiving the notice page's
request, the time to the page's load event (the line "complete" the process
prints then), its peak memory (RSS) to the load event (printed on that line)
and its peak memory once the page has been drawn: each process ends some
time after the load event, as a bare view that ended at it had often not yet
drawn the page, nor needed the frame buffers a window showing it needs.
Prints the medians and their ratios to the bare view's, for the program and
for the view with text.

Both are measured on each platform in turn: on an X display (a private
Xvfb, as on a desktop, with the graphics libraries the toolkit loads there)
when Xvfb is installed, then offscreen, where the bare view needs less
memory and the program's share is larger. A QT_QPA_PLATFORM set by the
caller names the only platform measured.

usage: startup_pair.py BUILD_DIR [ROUNDS]   (15 rounds by default)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def run(command, log_path, env):
    seen = os.path.getsize(log_path)
    start = time.monotonic()
    child = subprocess.Popen(command, env=env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    complete = []

    def read_lines():
        for line in child.stdout:
            words = line.split()
            if words[:1] == [b"complete"] and len(words) == 2 and not complete:
                complete.append((time.monotonic(), int(words[1]) / 1024))

    reader = threading.Thread(target=read_lines)
    reader.start()
    request = None
    while request is None and child.poll() is None:
        with open(log_path, "rb") as log:
            log.seek(seen)
            if b"/notice.html" in log.read():
                request = time.monotonic()
                break
        time.sleep(0.001)
    _, status, usage = os.wait4(child.pid, 0)
    reader.join()
    if status != 0 or request is None or not complete:
        raise SystemExit(f"{command[0]} failed (status {status})")
    loaded, peak_at_load = complete[0]
    return ((request - start) * 1000, (loaded - start) * 1000, peak_at_load,
            usage.ru_maxrss / 1024)


def start_display():
    """A private X display: (server process, display name), or (None, None)."""
    if not shutil.which("Xvfb"):
        return None, None
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
         "-nolisten", "tcp"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        server.kill()
        server.wait()
        return None, None
    return server, f":{number}"


def measure(build, rounds, env):
    with tempfile.TemporaryDirectory() as folder:
        log_path = os.path.join(folder, "requests.log")
        service = subprocess.Popen(
            [os.path.join(build, "service/pevo-service"), "--portal-port", "0",
             "--minihome-port", "0", "--log", log_path],
            stdout=subprocess.PIPE, text=True)
        try:
            ports = service.stdout.readline().split()
            portal = f"http://127.0.0.1:{ports[1]}"
            programs = {
                "program": [os.path.join(build, "bench/app/startup_bench"), "--once", portal],
                "bare view": [os.path.join(build, "bench/app/bare_view_bench"), portal],
                "view + text": [os.path.join(build, "bench/app/bare_view_bench"), "--text",
                                portal],
            }
            figures = {name: [] for name in programs}
            order = list(programs)
            for _ in range(rounds):
                for name in order:
                    figures[name].append(run(programs[name], log_path, env))
                order = order[1:] + order[:1]
        finally:
            service.terminate()
            service.wait()
    return {name: [statistics.median(f[i] for f in runs) for i in range(4)]
            for name, runs in figures.items()}


def report(platform, rounds, medians):
    print(f"{platform}, rounds: {rounds}")
    print(f"{'':12}{'to request':>13}{'to load':>11}{'peak at load':>15}{'peak, drawn':>15}")
    for name, (request, loaded, at_load, drawn) in medians.items():
        print(f"{name:12}{request:10.0f} ms{loaded:8.0f} ms{at_load:11.1f} MiB"
              f"{drawn:11.1f} MiB")
    bare = medians["bare view"]
    for label, name in (("ratio", "program"), ("text's", "view + text")):
        figures = medians[name]
        print(f"{label:12}{figures[0] / bare[0]:12.3f}x{figures[1] / bare[1]:10.3f}x"
              f"{figures[2] / bare[2]:14.3f}x{figures[3] / bare[3]:14.3f}x")


def main():
    if len(sys.argv) not in (2, 3):
        raise SystemExit(__doc__)
    build = sys.argv[1]
    rounds = int(sys.argv[2]) if len(sys.argv) == 3 else 15
    env = dict(os.environ)
    env.setdefault("QTWEBENGINE_DISABLE_SANDBOX", "1")
    if env.get("QT_QPA_PLATFORM"):
        report(env["QT_QPA_PLATFORM"], rounds, measure(build, rounds, env))
        return
    server, display = start_display()
    try:
        if display:
            on_display = dict(env, QT_QPA_PLATFORM="xcb", DISPLAY=display)
            on_display.pop("WAYLAND_DISPLAY", None)
            report("xcb (Xvfb)", rounds, measure(build, rounds, on_display))
        else:
            print("no Xvfb: offscreen only")
    finally:
        if server:
            server.terminate()
            server.wait()
    print()
    report("offscreen", rounds, measure(build, rounds, dict(env, QT_QPA_PLATFORM="offscreen")))


if __name__ == "__main__":
    main()
