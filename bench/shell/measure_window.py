#!/usr/bin/env python3
"""Measures the desktop program under a virtual X display, driving it as a user would.

Reports the time from launch to the main window shown and painted, and the CPU time the program
took until it was painted (steadier than the time on a busy machine), then starts a cartridge by
clicking the name plate and pressing Down and Enter, and reports the CPU use of the program (and
of the X server) over a stretch of play and the program's peak resident memory. Saves a picture
of the window while the game runs.

Run it under a display of its own, for example:
  xvfb-run -s "-screen 0 800x600x24" bench/shell/measure_window.py build/shell/tandra game.gb
With --launch-only it measures the launches alone; so it measures build/bench/shell/tandra_bare_window,
a Qt program that shows a plain window of the same size and nothing else: Qt's own part of the
launch on the measuring machine.
"""

import argparse
import ctypes
import ctypes.util
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))

Window = ctypes.c_ulong


class XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
        ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
        ("root", Window), ("c_class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
        ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
        ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
        ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = Window
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XQueryTree.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
                            ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
xlib.XFetchName.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(ctypes.c_char_p)]
xlib.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(XWindowAttributes)]
xlib.XGetImage.restype = ctypes.c_void_p
xlib.XGetImage.argtypes = [ctypes.c_void_p, Window, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                           ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
xlib.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XFree.argtypes = [ctypes.c_void_p]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

# Windows come and go while the tree is read; errors about vanished ones are expected.
ErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ErrorHandler(lambda display, event: 0)
xlib.XSetErrorHandler(ignore_errors)

ZPixmap = 2
IsViewable = 2
SCREEN_AREA_CENTRE = (32 + 82, 23 + 74)  # inside the screen area, grey before a game runs
NAME_PLATE = (77 + 40, 171 + 10)


class Display:
    def __init__(self):
        self.d = xlib.XOpenDisplay(None)
        if not self.d:
            sys.exit("no X display; run under xvfb-run")
        self.root = xlib.XDefaultRootWindow(self.d)

    def main_window(self):
        """The viewable top-level window titled Tandra, as (x, y), or None."""
        root, parent = Window(), Window()
        children = ctypes.POINTER(Window)()
        count = ctypes.c_uint()
        xlib.XQueryTree(self.d, self.root, ctypes.byref(root), ctypes.byref(parent),
                        ctypes.byref(children), ctypes.byref(count))
        found = None
        for i in range(count.value):
            w = children[i]
            name = ctypes.c_char_p()
            if xlib.XFetchName(self.d, w, ctypes.byref(name)) and name.value == b"Tandra":
                attributes = XWindowAttributes()
                xlib.XGetWindowAttributes(self.d, w, ctypes.byref(attributes))
                if attributes.map_state == IsViewable:
                    found = (attributes.x, attributes.y)
        if children:
            xlib.XFree(children)
        return found

    def pixel(self, x, y):
        image = xlib.XGetImage(self.d, self.root, x, y, 1, 1, 0xFFFFFFFF, ZPixmap)
        if not image:
            return None
        data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p))[0]  # XImage.data
        value = ctypes.cast(data, ctypes.POINTER(ctypes.c_uint32))[0] & 0xFFFFFF
        return value

    def click(self, x, y):
        xtst.XTestFakeMotionEvent(self.d, 0, x, y, 0)
        xtst.XTestFakeButtonEvent(self.d, 1, 1, 0)
        xtst.XTestFakeButtonEvent(self.d, 1, 0, 0)
        xlib.XSync(self.d, 0)

    def key(self, keysym, press=True, release=True):
        code = xlib.XKeysymToKeycode(self.d, keysym)
        if press:
            xtst.XTestFakeKeyEvent(self.d, code, 1, 0)
        if release:
            xtst.XTestFakeKeyEvent(self.d, code, 0, 0)
        xlib.XSync(self.d, 0)


XK_Down, XK_Return = 0xFF54, 0xFF0D


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return None


def xserver_pid():
    display = os.environ.get("DISPLAY", ":0").lstrip(":").split(".")[0]
    try:
        out = subprocess.run(["pgrep", "-f", f"Xvfb :{display}( |$)"], capture_output=True, text=True).stdout
        return int(out.split()[0])
    except (ValueError, IndexError):
        return None


def launch(program, folder):
    return subprocess.Popen([program], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_for_window(x, timeout=10.0):
    start = time.monotonic()
    while time.monotonic() - start < timeout:
        place = x.main_window()
        if place:
            return place
        time.sleep(0.0005)
    return None


def cpu_milliseconds_all_threads(pid):
    """CPU time of every thread the process has run, those already ended included, in
    milliseconds, to the nanosecond: the process's CPU-time clock (Linux's clockid for a pid)."""
    process_clock = ((~pid) << 3) | 2
    return time.clock_gettime_ns(process_clock) / 1e6


def measure_launch(x, program, folder, runs):
    shown, painted, cpu = [], [], []
    for _ in range(runs):
        t0 = time.monotonic()
        process = launch(program, folder)
        place = wait_for_window(x)
        t1 = time.monotonic()
        while place and time.monotonic() - t1 < 5:
            if x.pixel(place[0] + SCREEN_AREA_CENTRE[0], place[1] + SCREEN_AREA_CENTRE[1]) == 0xE0E0E0:
                break
            time.sleep(0.0005)
        t2 = time.monotonic()
        cpu.append(cpu_milliseconds_all_threads(process.pid))
        shown.append((t1 - t0) * 1000)
        painted.append((t2 - t0) * 1000)
        process.send_signal(signal.SIGTERM)
        process.wait()
        time.sleep(0.3)
    return shown, painted, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("cartridge")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--launches", type=int, default=7)
    parser.add_argument("--picture", help="save a picture of the running window here")
    parser.add_argument("--launch-only", action="store_true", help="measure the launches and stop there")
    args = parser.parse_args()
    program = os.path.abspath(args.program)

    x = Display()
    folder = tempfile.mkdtemp(prefix="tandra-measure-")
    shutil.copy(args.cartridge, folder)

    shown, painted, cpu = measure_launch(x, program, folder, args.launches)
    print("launch to window shown (ms):", " ".join(f"{t:.0f}" for t in shown),
          f"median {sorted(shown)[len(shown) // 2]:.0f}")
    print("launch to window painted (ms):", " ".join(f"{t:.0f}" for t in painted),
          f"median {sorted(painted)[len(painted) // 2]:.0f}")
    print("CPU time until painted (ms):", " ".join(f"{t:.0f}" for t in cpu),
          f"median {sorted(cpu)[len(cpu) // 2]:.0f}")
    if args.launch_only:
        shutil.rmtree(folder)
        return

    process = launch(program, folder)
    place = wait_for_window(x)
    time.sleep(0.5)
    x.click(place[0] + NAME_PLATE[0], place[1] + NAME_PLATE[1])
    time.sleep(0.3)
    x.key(XK_Down)
    x.key(XK_Return)
    time.sleep(2)
    running = x.pixel(place[0] + SCREEN_AREA_CENTRE[0], place[1] + SCREEN_AREA_CENTRE[1]) != 0xE0E0E0
    print("game running on screen:", running)

    server = xserver_pid()
    program_before = cpu_seconds(process.pid)
    server_before = cpu_seconds(server) if server else 0
    t0 = time.monotonic()
    time.sleep(args.seconds)
    elapsed = time.monotonic() - t0
    program_cpu = (cpu_seconds(process.pid) - program_before) / elapsed * 100
    server_cpu = ((cpu_seconds(server) - server_before) / elapsed * 100) if server else float("nan")
    print(f"CPU over {elapsed:.0f} s of play: program {program_cpu:.2f}% of a core, "
          f"X server {server_cpu:.2f}%, together {program_cpu + server_cpu:.2f}%")

    if args.picture:
        # The visible part of the window: the skin without its 3 left columns and 22 top rows.
        subprocess.run(["import", "-window", "root", "-crop", f"230x364+{place[0] + 3}+{place[1] + 22}",
                        "+repage", args.picture], check=True)
        print("picture:", args.picture)

    print(f"peak resident memory: {peak_rss_mb(process.pid):.1f} MB")
    process.send_signal(signal.SIGTERM)
    process.wait()
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
