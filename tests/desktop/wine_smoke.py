#!/usr/bin/env python3
"""The Windows desktop program under Wine, as a user meets it.

Runs fenrowtool.exe on the display and in the Wine prefix of
scripts/wine-session.sh, with its window manager (openbox), and drives it
with real pointer and key events (xdotool) through one session: the
licence agreement of a first start, the import of a camera file through the
file dialog, Acquire Information over the camera simulator's demo fleet on
loopback, a second run over slow cameras ended with Stop, then Close and
Exit. The windows' places and texts come from the program's test-only
geometry export, as in real_desktop.py, whose machinery this reuses.

Each check is a named step; the first failed one ends the session, is
printed with its name and a screenshot of the screen is kept in the work
folder. The last line is "N passed, N failed".

With --screenshots DIR it also keeps the documentation's pictures of the
Windows program: the main window with the demo fleet, and the log window
after the run.

usage: scripts/wine-session.sh PREFIX python3 wine_smoke.py --app FENROWTOOL_EXE
           --camsim FENROW_CAMSIM (the Linux one) [--work DIR] [--screenshots DIR]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from real_desktop import MAIN, App, Desktop, ProgramEnded, Scenarios, StepFailed, entries_of, wait_for

# The demo fleet (fenrow-camsim --demo) in list order: one camera for each
# outcome of a run, the eighth answering after 3 s.
DEMO_ENTRIES = [("005", "127.0.0.11"), ("006", "127.0.0.12"), ("007", "127.0.0.13"), ("005", "127.0.0.14"),
                ("201", "127.0.0.15"), ("302", "127.0.0.16"), ("301", "127.0.0.17"), ("005", "127.0.0.18"),
                ("005", "127.0.0.19"), ("005", "127.0.0.20"), ("005", "127.0.0.21")]

# Cameras that take seconds to answer, so that a run over them lasts long
# enough to be stopped by hand.
SLOW_COUNT = 4
SLOW_FLEET = "".join(f"[camera slow{i}]\naddress = 127.0.6.{i + 1}\nauth = digest\ncard = mounted\ndelay_ms = 2000\n\n"
                     for i in range(SLOW_COUNT))
SLOW_HOSTS = [f"127.0.6.{i + 1}" for i in range(SLOW_COUNT)]

# The tools this script runs beside Wine (scripts/install-deps.sh windows).
TOOLS = ("wine", "openbox", "xdotool", "xprop", "dbus-daemon", "import")


def windows_path(path):
    """The path as the program sees it: a new Wine prefix maps drive Z: to
    the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class WineApp(App):
    """fenrowtool.exe started by wine, with the test hook's file named as
    a Windows path. The prefix is kept between runs, so the program's
    registry key is deleted first: every session is a first start."""

    def launch(self, program, env):
        env = dict(env, FENROW_TEST_GEOMETRY_FILE=windows_path(self.geometry))
        # Qt for Windows has its own platform only.
        env.pop("QT_QPA_PLATFORM", None)
        subprocess.run(["wine", "reg", "delete", r"HKCU\Software\Tesmara", "/f"], env=env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        with open(os.path.join(self.folder, "stderr"), "wb") as stderr:
            return subprocess.Popen(["wine", program], cwd=self.cwd, env=env, stdout=subprocess.DEVNULL,
                                    stderr=stderr)

    def picture(self):
        code = self.process.poll()
        if code is not None:
            raise ProgramEnded(self.ending())
        return super().picture()

    def ending(self):
        """How the program ended, with Wine's report of a crash (a wine
        exit status holds only the low byte of the exception code)."""
        with open(os.path.join(self.folder, "stderr"), "rb") as stderr:
            said = stderr.read().decode(errors="replace").splitlines()
        crash = [line for line in said if "Unhandled" in line]
        if crash:
            return f"the program crashed (exit code {self.process.returncode}): {crash[0]}"
        return f"the program ended with exit code {self.process.returncode}" + (
            f"; its last words: {said[-1]}" if said else "")

    def log_bytes(self):
        path = os.path.join(self.cwd, "Fenrowtool.log")
        if not os.path.isfile(path):
            return b""
        with open(path, "rb") as file:
            return file.read()


class Session(Scenarios):
    """One session of real_desktop.py's kind (steps, screenshots of failed
    ones, simulators), over the Windows program."""

    def __init__(self, args, desktop):
        super().__init__(args, desktop)
        self.app = None

    @staticmethod
    def expect_entries(expected, found):
        """The (code, host) entries as expected, or where they first differ."""
        for index, (want, got) in enumerate(zip(expected, found)):
            if want != got:
                raise StepFailed(f"entry {index + 1} is {got}, expected {want}; entries {found}")
        return Session.expect(len(expected) == len(found),
                              f"{len(found)} entries, expected {len(expected)}; entries {found}")

    def x_window_names(self):
        """The titles of the windows on the X server: what Wine really drew."""
        ids = self.desktop.run("xdotool", "search", "--onlyvisible", "--name", ".", check=False).split()
        return {self.desktop.run("xdotool", "getwindowname", window, check=False).strip() for window in ids}

    def shown_on_x(self, window_name):
        title = self.app.window(window_name)["title"]
        names = self.x_window_names()
        return self.expect(title and title in names, f"title {title!r} not among the X windows {sorted(names)}")

    def crop(self, window_name, file_name):
        # No row or button under the pointer, lit as hovered.
        self.desktop.run("xdotool", "mousemove", "--sync", "0", "0")
        frame = self.app.fresh_picture() and self.app.window(window_name)["frame"]
        self.desktop.run("import", "-silent", "-window", "root", "-crop",
                         f"{frame['w']}x{frame['h']}+{frame['x']}+{frame['y']}", "+repage", "+dither", "-colors",
                         "64", "-strip", "PNG8:" + os.path.join(self.args.screenshots, file_name))

    def run(self):
        demo = self.camsim("demo", None)
        slow = self.camsim("slow", SLOW_FLEET)
        self.app = app = WineApp(self.desktop, self.args, "wine", agreed=False)
        self.apps.append(app)

        self.step("the licence agreement opens at the first start",
                  lambda: wait_for("the agreement", lambda: app.window("eulaDialog", active=True), timeout=60))
        app.click("eulaDialog", "agreeButton")
        self.step("Agree opens the main window",
                  lambda: wait_for("the main window, active and placed",
                                   lambda: app.settled_window(MAIN, active=True), timeout=30))
        self.step("the main window is a window on the X server", lambda: self.shown_on_x(MAIN))

        self.import_file(app, windows_path(demo.camera_file))
        self.step("the demo fleet is imported through the file dialog",
                  lambda: wait_for("counter 11 / 64", lambda: self.counter(app) == "11 / 64"))
        if self.args.screenshots:
            time.sleep(0.5)
            self.crop(MAIN, "windows-main-window-en.png")

        app.click(MAIN, "acquireButton")
        self.step("Acquire Information opens the log window",
                  lambda: wait_for("the log window", lambda: app.window("logWindow"), timeout=20))
        self.step("the run over the demo fleet ends",
                  lambda: wait_for("the run to end", lambda: self.run_ended(app) and "002" in self.log_codes(app), timeout=60))
        first = entries_of(app.log_lines())
        self.step("the log file holds the start, every camera's code in list order and the end",
                  lambda: self.expect_entries([("001", "")] + DEMO_ENTRIES + [("002", "")], first))
        self.step("the start and the end entries read as they should",
                  lambda: self.expect(app.log_lines()[0].endswith("\t\tProcessing started.(001)")
                                      and app.log_lines()[-1].endswith("\t\tProcessing completed.(002)"),
                                      f"first {app.log_lines()[0]!r}, last {app.log_lines()[-1]!r}"))
        self.step("every line of the log file ends in CR LF", self.crlf_only)
        self.step("the log window lists the run's 13 entries and counts 11 / 11",
                  lambda: wait_for("13 rows and 11 / 11",
                                   lambda: app.widget("logWindow", "logList")["rows"] == 13
                                   and self.log_counter(app) == "11 / 11", timeout=5))
        self.step("the log window is a window on the X server", lambda: self.shown_on_x("logWindow"))
        if self.args.screenshots:
            time.sleep(0.5)
            self.crop("logWindow", "windows-log-window-en.png")

        self.import_file(app, windows_path(slow.camera_file))
        self.step("the slow cameras are added to the list",
                  lambda: wait_for("counter 15 / 64", lambda: self.counter(app) == "15 / 64"))
        lines_before = len(app.log_lines())
        app.click(MAIN, "acquireButton")
        # Stop once the first slow camera is done: the others still take
        # seconds each. The counter, unlike the rows, is the new run's at once.
        done = len(DEMO_ENTRIES) + 1
        self.step("the second run reaches the slow cameras",
                  lambda: wait_for(f"the log window's counter at {done} / 15",
                                   lambda: self.log_counter(app) in [f"{n} / 15" for n in range(done, 15)], timeout=60))
        app.click("logWindow", "stopButton")
        self.step("Stop is taken: the button reads Stop Now",
                  lambda: wait_for("Stop Now", lambda: app.widget("logWindow", "stopButton")["text"] == "Stop Now",
                                   timeout=5))
        self.step("the stopped run ends",
                  lambda: wait_for("the run to end", lambda: self.run_ended(app) and "003" in self.log_codes(app), timeout=30))
        second = entries_of(app.log_lines()[lines_before:])
        slow_done = second[1 + len(DEMO_ENTRIES):-1]
        self.step("the stopped run logs the demo fleet, the slow cameras done in list order, then 003",
                  lambda: self.expect(second[:1 + len(DEMO_ENTRIES)] == [("001", "")] + DEMO_ENTRIES
                                      and second[-1] == ("003", "")
                                      and 1 <= len(slow_done) < SLOW_COUNT
                                      and slow_done == [("005", host) for host in SLOW_HOSTS[:len(slow_done)]],
                                      f"entries {second}"))
        self.step("every line of the log file still ends in CR LF", self.crlf_only)

        app.click("logWindow", "closeButton")
        self.step("Close closes the log window",
                  lambda: wait_for("the log window gone", lambda: not app.window("logWindow")))
        app.click(MAIN, "exitButton")
        self.step("Exit ends the program with exit code 0", self.exited)

    def crlf_only(self):
        data = self.app.log_bytes()
        bare = data.replace(b"\r\n", b"").count(b"\n") + data.replace(b"\r\n", b"").count(b"\r")
        return self.expect(data.endswith(b"\r\n") and bare == 0,
                           f"{bare} line ends other than CR LF in {len(data)} bytes")

    def exited(self):
        try:
            code = self.app.process.wait(20)
        except subprocess.TimeoutExpired:
            raise StepFailed("the program still runs 20 s after Exit")
        return self.expect(code == 0, self.app.ending())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True, help="fenrowtool.exe")
    parser.add_argument("--camsim", required=True, help="the Linux fenrow-camsim")
    parser.add_argument("--work", help="work folder, emptied first; kept when a step fails")
    parser.add_argument("--screenshots", help="folder for the documentation's pictures")
    args = parser.parse_args()
    args.app = os.path.abspath(args.app)
    args.camsim = os.path.abspath(args.camsim)
    if args.screenshots:
        args.screenshots = os.path.abspath(args.screenshots)
        os.makedirs(args.screenshots, exist_ok=True)

    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing:
        print(f"missing {', '.join(missing)}: run scripts/install-deps.sh windows")
        return 1
    if not os.environ.get("WINEPREFIX") or not os.environ.get("DISPLAY"):
        print("no WINEPREFIX or DISPLAY: run this through scripts/wine-session.sh")
        return 1
    for path in (args.app, args.camsim):
        if not os.path.isfile(path):
            print(f"not built: {path}")
            return 1

    # The program starts in a folder of its own: every path must be whole.
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="fenrow-wine-")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    args.work = work
    args.shots = work  # where a failed step's screenshot goes
    desktop = Desktop(work, display=os.environ["DISPLAY"])
    session = Session(args, desktop)
    start = time.monotonic()
    try:
        session.step("a window manager runs on the session's display", lambda: desktop.start() and True)
        session.run()
    except StepFailed:
        pass
    finally:
        session.close_all()
        desktop.stop()
    ok = session.failed == 0
    if ok:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(f"work folder {work}")
    print(f"{session.passed} passed, {session.failed} failed ({time.monotonic() - start:.0f} s)")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
