#!/usr/bin/env python3
"""The desktop application as a person meets it.

Starts a private X server (Xvfb) with a real window manager (openbox) and a
private D-Bus daemon, runs the built program there and drives it with real
pointer and key events (xdotool). Where each control is on the screen comes
from the program's test-only geometry export (FENROW_TEST_GEOMETRY_FILE);
nothing here calls a widget. Cameras are fenrow-camsim on loopback.

Every check is a named step. A failed step is printed with its name, a
screenshot of the screen is kept beside the work folder, and the exit code is
1. The last line is "N passed, N failed".

Screen readers' view comes over AT-SPI: atspi_tree.py, run by a Python
with the GObject bindings, prints the program's accessibility tree.

usage: real_desktop.py --app FENROWTOOL --camsim FENROW_CAMSIM --version V
                       [--work DIR] [--only SCENARIO ...] [--shots DIR]
                       [--screen WIDTHxHEIGHT]
"""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import traceback


# The main window's object name is its window-class name.
MAIN = "ZOVazeradOdor_OZ"

# The seven interface languages, as LANGUAGE names them.
LANGUAGES = ("en", "de", "fr", "it", "ja", "zh_CN", "es")

# The main window's action buttons, which the log window must never cover.
ACTION_BUTTONS = ("unmountButton", "mountButton", "acquireButton", "exitButton")

ATSPI_TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_tree.py")


def atspi_python():
    """A Python that can read AT-SPI: this one, or the system's, whose
    GObject bindings Debian installs (python3-gi, gir1.2-atspi-2.0)."""
    probe = "import gi; gi.require_version('Atspi', '2.0'); from gi.repository import Atspi"
    for python in dict.fromkeys([sys.executable, shutil.which("python3"), "/usr/bin/python3"]):
        if python and os.path.exists(python) and subprocess.run(
                [python, "-c", probe], capture_output=True).returncode == 0:
            return python
    return None


class StepFailed(Exception):
    pass


class ProgramEnded(StepFailed):
    """The program is gone: waiting longer for any window of it is useless."""


def wait_for(what, probe, timeout=10.0, period=0.1):
    """Polls probe() until it returns something true; fails the step otherwise."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = probe()
        except ProgramEnded:
            raise
        except (KeyError, IndexError, StepFailed) as error:
            last = None
            reason = str(error)
        else:
            reason = ""
        if last:
            return last
        if time.monotonic() > deadline:
            raise StepFailed(f"timed out after {timeout:.0f} s waiting for {what} {reason}".rstrip())
        time.sleep(period)


class Desktop:
    """Xvfb + openbox + a session bus, each with a display of its own; or,
    given a display, openbox and the bus on that one (Wine's, whose windows
    must appear on the display its prefix started with)."""

    def __init__(self, work, screen="2048x1152", display=None):
        self.work = work
        self.screen = screen
        self.display = display
        self.processes = []
        self.env = None

    def start_xvfb(self):
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen + "x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise StepFailed("Xvfb did not start")
        return ":" + number.decode()

    def start(self):
        display = self.display or self.start_xvfb()
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "SESSION_MANAGER", "QT_QPA_PLATFORM", "XAUTHORITY"):
            env.pop(name, None)
        env["DISPLAY"] = display
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env["XDG_RUNTIME_DIR"] = runtime

        bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             "--address=unix:path=" + os.path.join(self.work, "bus")],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        self.processes.append(bus)
        address = bus.stdout.readline().decode().strip()
        if not address:
            raise StepFailed("dbus-daemon did not start")
        # The program's session and system buses are both this private
        # daemon, so a run never inhibits this machine's own sleep.
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        env["DBUS_SYSTEM_BUS_ADDRESS"] = address
        self.env = env

        def wm_runs():
            return b"_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True).stdout

        # A display given may have its window manager already
        # (scripts/wine-session.sh starts one).
        if not wm_runs():
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.processes.append(wm)
            wait_for("the window manager", wm_runs)
        return env

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()

    def run(self, *args, check=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=20)
        if check and result.returncode != 0:
            raise StepFailed(f"{' '.join(args)} failed: {result.stderr.decode(errors='replace').strip()}")
        return result.stdout.decode(errors="replace")

    def map_key(self, character):
        """Gives a character no keyboard has a key of its own. xdotool would
        remap a key for each press and put it back at once, and the program
        may read the key after it is put back, so the press is lost."""
        if not hasattr(self, "mapped"):
            self.mapped = {}
        if character in self.mapped:
            return
        keycode = 200 + len(self.mapped)  # unused by Xvfb's default keymap
        self.run("xmodmap", "-e", f"keycode {keycode} = U{ord(character):04X}")
        self.mapped[character] = keycode

    def screenshot(self, path):
        self.run("import", "-silent", "-window", "root", path, check=False)


class App:
    """One running copy of the program with its own HOME and start folder."""

    def __init__(self, desktop, args, name, language="en", prepare=None, slots=None, agreed=True, extra_env=None):
        self.desktop = desktop
        self.folder = os.path.join(desktop.work, name)
        self.home = os.path.join(self.folder, "home")
        self.cwd = os.path.join(self.folder, "start")
        os.makedirs(self.home)
        os.makedirs(self.cwd)
        config = os.path.join(self.home, ".config")
        # A stored version of this major and minor: no agreement at start. The
        # key path is kSettingsKeyPath of gui/common/UserSettings.h.
        os.makedirs(os.path.join(config, "Tesmara"))
        if agreed:
            with open(os.path.join(config, "Tesmara", "Fenrowtool.ini"), "w") as ini:
                ini.write("[Software]\nTesmara\\Oculane\\DUVozodazEvar\\Fenrowtool\\Parameter\\Version="
                          + args.version + "\n")
        if prepare:
            prepare(self)
        self.geometry = os.path.join(self.folder, "windows.json")
        env = dict(desktop.env)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": config,
            "LANGUAGE": language,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "FENROW_SLOT_DIR": slots or os.path.join(self.folder, "slots"),
            "FENROW_TEST_GEOMETRY_FILE": self.geometry,
        })
        env.update(extra_env or {})
        self.process = self.launch(args.app, env)
        if agreed:
            wait_for("the main window, active and placed", lambda: self.settled_window(MAIN, active=True),
                     timeout=20)

    def launch(self, program, env):
        with open(os.path.join(self.folder, "stderr"), "wb") as stderr:
            return subprocess.Popen([program], cwd=self.cwd, env=env, stdout=subprocess.DEVNULL, stderr=stderr)

    def settled_window(self, name, active=None):
        """The window once the window manager has framed and placed it, and
        the program has moved it where it wants it: clicks before that may
        land where it no longer is."""
        first = self.window(name, active=active)
        if not first:
            return None
        time.sleep(0.3)
        second = self.window(name, active=active)
        return second if second and second["frame"] == first["frame"] else None

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()

    # The picture of the windows, at most 100 ms old.
    def picture(self):
        for _ in range(20):
            try:
                with open(self.geometry, encoding="utf-8") as file:
                    return json.load(file)
            except (OSError, ValueError):
                time.sleep(0.05)
        raise StepFailed("no geometry export from the program")

    def fresh_picture(self):
        """A picture taken after now, so it shows the effect of what was just done."""
        before = os.stat(self.geometry).st_mtime_ns if os.path.exists(self.geometry) else 0
        wait_for("a new picture of the windows",
                 lambda: os.path.exists(self.geometry) and os.stat(self.geometry).st_mtime_ns > before, timeout=5,
                 period=0.02)
        time.sleep(0.15)
        return self.picture()

    def windows(self):
        return self.picture()["windows"]

    def window(self, name=None, cls=None, active=None):
        for window in self.windows():
            if name == "logWindow" and window["name"] != name and window["class"] == "LogWindow":
                window["name"] = name
            if name and window["name"] != name:
                continue
            if cls and window["class"] != cls:
                continue
            if active is not None and window["active"] != active:
                continue
            return window
        return None

    def widget(self, window_name, name, cls=None):
        window = self.window(window_name, cls=cls)
        if not window:
            raise StepFailed(f"no window {window_name or cls}")
        for widget in window["widgets"]:
            if widget["name"] == name:
                return widget
        raise StepFailed(f"no control {name} in {window_name or cls}")

    def click(self, window_name, name, cls=None):
        if window_name:
            wait_for(f"{window_name} in place", lambda: self.settled_window(window_name))
        widget = wait_for(f"{name} enabled", lambda: self.enabled_widget(window_name, name, cls))
        rect = widget["rect"]
        self.click_at(rect["x"] + rect["w"] // 2, rect["y"] + rect["h"] // 2)

    def menu_item(self, name):
        """An item of an open menu, by its object name."""
        for menu in self.picture().get("menus", []):
            for item in menu["items"]:
                if item["name"] == name:
                    return item
        return None

    def click_at(self, x, y, button="1"):
        # A move with --sync to where the pointer already is waits for a
        # motion that never comes, as for a second click on the same button.
        location = self.desktop.run("xdotool", "getmouselocation", "--shell")
        if f"X={x}\n" not in location or f"Y={y}\n" not in location:
            self.desktop.run("xdotool", "mousemove", "--sync", str(x), str(y))
        self.desktop.run("xdotool", "click", button)

    def choose_menu_item(self, name):
        """Points at an open menu's item until it is the one under the
        pointer, then clicks it, as a user waits for a submenu to open."""
        item = wait_for(f"menu item {name}", lambda: self.menu_item(name))
        rect = item["rect"]
        self.click_at(rect["x"] + rect["w"] // 2, rect["y"] + rect["h"] // 2)

    def enabled_widget(self, window_name, name, cls=None):
        widget = self.widget(window_name, name, cls)
        return widget if widget["enabled"] else None

    def key(self, *keys):
        self.desktop.run("xdotool", "key", "--clearmodifiers", *keys)

    def type(self, text):
        for character in set(text):
            if not character.isascii():
                self.desktop.map_key(character)
        self.desktop.run("xdotool", "type", "--delay", "30", text)

    def log_lines(self):
        path = os.path.join(self.cwd, "Fenrowtool.log")
        if not os.path.isfile(path):
            return []
        with open(path, "rb") as file:
            return file.read().decode("utf-8", errors="replace").splitlines()


def codes_of(lines):
    codes = []
    for line in lines:
        # The code closes the message field: "Mounted.(005)".
        match = re.search(r"\((\d{3})\)(?:\t|\s*$)", line)
        if match:
            codes.append(match.group(1))
    return codes


class Camsim:
    def __init__(self, args, folder, fleet_text):
        os.makedirs(folder, exist_ok=True)
        self.fleet = os.path.join(folder, "fleet.ini")
        self.camera_file = os.path.join(folder, "cameras.csv")
        ready = os.path.join(folder, "ready")
        if fleet_text is None:
            fleet = ["--demo", "--base-port", "0"]  # the built-in demo fleet
        else:
            with open(self.fleet, "wb") as file:
                file.write(fleet_text if isinstance(fleet_text, bytes) else fleet_text.encode())
            fleet = ["--fleet", self.fleet]
        self.process = subprocess.Popen(
            [args.camsim, *fleet, "--write-camera-file", self.camera_file, "--ready-file", ready],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for("the camera simulator", lambda: os.path.exists(ready))

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(10)


class DroppingPort:
    """A loopback port that neither takes nor refuses a connection, as a host
    behind a firewall that drops packets: it listens with its queue filled
    and never accepts, so the system drops every further connection request."""

    def __init__(self):
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(0)
        self.port = self.listener.getsockname()[1]
        self.fillers = []
        for _ in range(2):
            filler = socket.socket()
            filler.setblocking(False)
            try:
                filler.connect(("127.0.0.1", self.port))
            except BlockingIOError:
                pass
            self.fillers.append(filler)
        time.sleep(0.1)

    def close(self):
        for filler in self.fillers:
            filler.close()
        self.listener.close()


def camera_lines(path):
    """The data lines of a camera file the simulator wrote."""
    with open(path, encoding="utf-8") as file:
        return [line.rstrip("\r\n") for line in file.readlines()[1:] if line.strip() and not line.startswith("#")]


def write_camera_file(path, lines):
    with open(path, "w", encoding="utf-8") as file:
        file.write("Fenrowtool\n" + "".join(line + "\n" for line in lines))


def numbered_fleet(count, silent=(), refuse=(), wrong_password=(), delay_ms=0):
    """A fleet of Digest cameras with mounted cards, each on an address of
    its own (127.0.5.N, N from 1), so that a log line names its camera."""
    text = ""
    for i in range(count):
        text += f"[camera cam{i}]\naddress = 127.0.5.{i + 1}\nauth = digest\ncard = mounted\ndelay_ms = {delay_ms}\n"
        if i in silent:
            text += "fault = silent\n"
        if i in refuse:
            text += "fault = refuse\n"
        if i in wrong_password:
            text += "password = secret\ncamera_file_password = wrong\n"
        text += "\n"
    return text


def entries_of(lines):
    """(code, host) of each line of a log file."""
    entries = []
    for line in lines:
        fields = line.split("\t")
        match = re.search(r"\((\d{3})\)(?:\t|$)", line)
        if match and len(fields) > 1:
            entries.append((match.group(1), fields[1]))
    return entries


def slow_fleet(count, delay_ms):
    return "".join(f"[camera slow{i}]\naddress = 127.0.0.1\nauth = basic\ndelay_ms = {delay_ms}\n\n"
                   for i in range(count))


def fast_fleet(count):
    return "".join(f"[camera cam{i}]\naddress = 127.0.0.1\nauth = digest\ncard = mounted\n\n" for i in range(count))


class Scenarios:
    def __init__(self, args, desktop):
        self.args = args
        self.desktop = desktop
        self.passed = 0
        self.failed = 0
        self.apps = []
        self.sims = []
        self.ports = []

    def step(self, name, action):
        try:
            result = action()
        except StepFailed as error:
            self.failed += 1
            shot = os.path.join(self.args.shots, re.sub(r"[^A-Za-z0-9]+", "-", name) + ".png")
            self.desktop.screenshot(shot)
            print(f"FAILED  {name}: {error} (screen: {shot})", flush=True)
            raise StepFailed(f"step {name}") from error
        self.passed += 1
        print(f"ok      {name}", flush=True)
        return result

    def app(self, name, **kwargs):
        app = App(self.desktop, self.args, name, **kwargs)
        self.apps.append(app)
        return app

    def camsim(self, name, fleet):
        sim = Camsim(self.args, os.path.join(self.desktop.work, name), fleet)
        self.sims.append(sim)
        return sim

    def close_all(self):
        for app in self.apps:
            app.close()
        for sim in self.sims:
            sim.close()
        for port in self.ports:
            port.close()
        self.apps.clear()
        self.sims.clear()
        self.ports.clear()

    # -- helpers made of real input ---------------------------------------

    def import_file(self, app, path):
        app.click(MAIN, "importCameraFileButton")
        wait_for("the open dialog", lambda: app.window("openCameraFileDialog", active=True))
        app.type(path)
        app.key("Return")

    def message_box(self, app):
        return wait_for("a message box", lambda: app.window(cls="QMessageBox", active=True))

    @staticmethod
    def box_text(box):
        for widget in box["widgets"]:
            if widget["name"] == "qt_msgbox_label":
                return widget.get("text", "")
        return ""

    def open_main_menu(self, app):
        """Right-clicks an empty spot of the main window, left of Unmount."""
        main = wait_for("the main window in place", lambda: app.settled_window(MAIN))
        unmount = app.widget(MAIN, "unmountButton")["rect"]
        app.click_at(main["rect"]["x"] + 20, unmount["y"] + unmount["h"] // 2, "3")
        wait_for("the main window's menu", lambda: app.menu_item("camerasAtOnceMenuAction"))

    def close_menus(self, app):
        while app.picture().get("menus"):
            app.key("Escape")
            time.sleep(0.3)

    def cameras_at_once_choice(self, app):
        """Opens the submenu and reads which item is checked."""
        self.open_main_menu(app)
        app.choose_menu_item("camerasAtOnceMenuAction")
        wait_for("the submenu", lambda: app.menu_item("camerasAtOnce1"))
        items = [app.menu_item(f"camerasAtOnce{n}") for n in (1, 2, 4, 8, 16)]
        self.close_menus(app)
        return [item["text"] for item in items if item["checked"]], [item["text"] for item in items]

    def choose_cameras_at_once(self, app, number):
        self.open_main_menu(app)
        app.choose_menu_item("camerasAtOnceMenuAction")
        app.choose_menu_item(f"camerasAtOnce{number}")
        wait_for("the menu closed", lambda: not app.picture().get("menus"))

    def log_codes(self, app):
        return codes_of(app.log_lines())

    def log_counter(self, app):
        return app.widget("logWindow", "counterLabel")["text"]

    def counter(self, app):
        return app.widget(MAIN, "cameraCounterLabel")["text"]

    def run_ended(self, app):
        return app.enabled_widget(MAIN, "acquireButton")

    # -- scenarios --------------------------------------------------------

    def enter_in_a_field(self):
        app = self.app("enter")
        app.click(MAIN, "passwordEdit")
        app.type("pass")
        self.step("a click in the host field", lambda: app.click(MAIN, "hostEdit"))
        app.type("cam-enter")
        app.key("Return")
        time.sleep(0.5)
        self.step("Enter in the host field adds no camera",
                  lambda: self.expect(self.counter(app) == "0 / 64", f"counter shows {self.counter(app)}"))
        app.click(MAIN, "portEdit")
        app.key("Return")
        time.sleep(0.3)
        self.step("Enter in the port field adds no camera",
                  lambda: self.expect(self.counter(app) == "0 / 64", f"counter shows {self.counter(app)}"))
        app.click(MAIN, "addCameraButton")
        self.step("a click on Add adds the camera",
                  lambda: wait_for("counter 1 / 64", lambda: self.counter(app) == "1 / 64"))

    def host_name_in_bytes(self):
        app = self.app("bytes")
        app.click(MAIN, "passwordEdit")
        app.type("pass")
        app.click(MAIN, "hostEdit")

        def host_text():
            return app.widget(MAIN, "hostEdit")["text"]

        def type_one_by_one():
            for count in range(1, 22):
                app.type("東")
                wait_for(f"{count} characters in the host field", lambda: host_text() == "東" * count, timeout=5)
            return True

        self.step("the host field takes 21 three-byte characters (63 bytes)", type_one_by_one)
        app.type("東")
        app.type("x")
        time.sleep(0.5)
        self.step("the host field takes no further character, not even one byte",
                  lambda: self.expect(app.fresh_picture() and host_text() == "東" * 21, f"host field {host_text()!r}"))
        app.click(MAIN, "addCameraButton")
        self.step("the 63-byte host name is added without a message",
                  lambda: wait_for("counter 1 / 64", lambda: self.counter(app) == "1 / 64"
                                   and not app.window(cls="QMessageBox")))

    def missing_camera_file(self):
        app = self.app("missing")
        self.import_file(app, os.path.join(app.cwd, "no-such-cameras.csv"))
        box = self.step("a camera file that does not exist is reported by the import",
                        lambda: self.message_box(app))
        self.step("its message carries display code 412",
                  lambda: self.expect(self.box_text(box).endswith("(412)"), f"box says {self.box_text(box)!r}"))
        app.key("Return")

        # A file saved with a byte-order mark: the box says where, and what
        # was found there, below its message.
        path = os.path.join(app.cwd, "bom-cameras.csv")
        with open(path, "wb") as file:
            file.write(b"\xef\xbb\xbfFenrowtool\n127.0.0.1,root,pass\n")
        wait_for("the box gone", lambda: not app.window(cls="QMessageBox"))
        self.import_file(app, path)
        box = self.step("a camera file with a byte-order mark is refused", lambda: self.message_box(app))
        self.step("its message keeps display code 408",
                  lambda: self.expect(self.box_text(box).endswith("(408)"), f"box says {self.box_text(box)!r}"))
        where = next((widget.get("text", "") for widget in box["widgets"]
                      if widget["name"] == "qt_msgbox_informativelabel"), "")
        self.step("its second paragraph names line 1 and the byte-order mark",
                  lambda: self.expect(where == "Line 1 of the camera specification file. The file starts with a "
                                               "byte-order mark (BOM); save it without one.", f"it says {where!r}"))
        app.key("Return")

    def stop_and_second_run(self):
        sim = self.camsim("slow-fleet", slow_fleet(6, 1500))
        app = self.app("stop")
        self.import_file(app, sim.camera_file)
        self.step("six slow cameras imported through the open dialog",
                  lambda: wait_for("counter 6 / 64", lambda: self.counter(app) == "6 / 64"))
        app.click(MAIN, "acquireButton")
        self.step("the log window opens for the run",
                  lambda: wait_for("the log window", lambda: app.window("logWindow")))
        self.step("the log window does not cover the main window", lambda: self.apart(app))
        if self.args.shots_docs:
            time.sleep(1.0)
            self.desktop.screenshot(os.path.join(self.args.shots_docs, "run-in-progress.png"))
        app.click("logWindow", "stopButton")
        self.step("Stop is taken at once: the button reads Stop Now",
                  lambda: wait_for("Stop Now", lambda: app.widget("logWindow", "stopButton")["text"] == "Stop Now",
                                   timeout=3))
        self.step("Stop in the log window ends the run",
                  lambda: wait_for("the run to end", lambda: self.run_ended(app), timeout=20))
        self.step("the run ended with 003 before the last camera",
                  lambda: self.expect("003" in codes_of(app.log_lines()) and len(app.log_lines()) < 8,
                                      f"log codes {codes_of(app.log_lines())}"))
        lines_after_first = len(app.log_lines())

        app.click("logWindow", "logList")
        wait_for("the log window active", lambda: app.window("logWindow", active=True))
        app.desktop.run("xdotool", "getactivewindow", "windowminimize")
        self.step("the log window can be minimised",
                  lambda: wait_for("log window minimised", lambda: app.window("logWindow")["minimized"]
                                   or not app.window("logWindow")["active"]))
        app.click(MAIN, "acquireButton")
        self.step("a second run raises and activates the log window",
                  lambda: wait_for("log window active", lambda: app.window("logWindow", active=True)
                                   and not app.window("logWindow")["minimized"]))
        app.click("logWindow", "stopButton")
        self.step("the second run stops too",
                  lambda: wait_for("the run to end", lambda: self.run_ended(app)
                                   and len(app.log_lines()) > lines_after_first, timeout=20))

    def cameras_at_once(self):
        # 16 cameras of which 4 never answer: one after another the four
        # would take 4 x 20 s on their own.
        silent = (2, 7, 11, 12)
        sim = self.camsim("atonce-fleet", numbered_fleet(16, silent=silent))
        app = self.app("atonce")
        self.import_file(app, sim.camera_file)
        wait_for("counter 16 / 64", lambda: self.counter(app) == "16 / 64")
        checked, texts = self.step("the main window's menu holds Cameras at Once",
                                   lambda: self.cameras_at_once_choice(app))
        self.step("its items are 1, 2, 4, 8 and 16, with 1 checked",
                  lambda: self.expect(texts == ["1", "2", "4", "8", "16"] and checked == ["1"],
                                      f"items {texts}, checked {checked}"))
        self.choose_cameras_at_once(app, 8)
        checked, _ = self.cameras_at_once_choice(app)
        self.step("8 is checked after it was chosen", lambda: self.expect(checked == ["8"], f"checked {checked}"))
        ini = os.path.join(app.home, ".config", "Tesmara", "Fenrowtool.ini")
        self.step("8 is kept in the user's settings",
                  lambda: self.expect("CamerasAtOnce=8" in open(ini, encoding="utf-8").read(), open(ini).read()))

        start = time.monotonic()
        app.click(MAIN, "acquireButton")
        wait_for("the log window", lambda: app.window("logWindow"))
        time.sleep(1)
        self.open_main_menu(app)
        self.step("the choice is greyed during the run",
                  lambda: self.expect(not app.menu_item("camerasAtOnceMenuAction")["enabled"],
                                      "Cameras at Once is enabled"))
        self.close_menus(app)
        wait_for("the run to end", lambda: "002" in self.log_codes(app), timeout=90)
        took = time.monotonic() - start
        print(f"        16 cameras, 4 silent, 8 at once: {took:.1f} s", flush=True)
        self.step("the silent cameras are waited for side by side, not one after another (80 s)",
                  lambda: self.expect(took < 50, f"the run took {took:.1f} s"))
        expected = [("001", "")] + [("301" if i in silent else "005", f"127.0.5.{i + 1}") for i in range(16)] + [
            ("002", "")]
        self.step("every camera's entry is in list order in the log file",
                  lambda: self.expect(entries_of(app.log_lines()) == expected,
                                      f"entries {entries_of(app.log_lines())}"))
        self.step("the counter ends at 16 / 16",
                  lambda: wait_for("16 / 16", lambda: self.log_counter(app) == "16 / 16", timeout=3))

    def stop_now(self):
        sim = self.camsim("stopnow-fleet", numbered_fleet(3, silent=(1,)))
        dropping = DroppingPort()
        self.ports.append(dropping)
        lines = camera_lines(sim.camera_file)
        path = os.path.join(self.desktop.work, "stopnow-cameras.csv")
        # A camera, a silent camera, a host that drops packets, a camera.
        write_camera_file(path, [lines[0], lines[1], f"127.0.0.1,root,pass,{dropping.port}", lines[2]])
        app = self.app("stopnow")
        self.import_file(app, path)
        wait_for("counter 4 / 64", lambda: self.counter(app) == "4 / 64")
        self.choose_cameras_at_once(app, 2)
        app.click(MAIN, "acquireButton")
        wait_for("the log window", lambda: app.window("logWindow"))
        # The first camera is logged; the silent one and the dropping host
        # are in progress.
        wait_for("the first camera's row", lambda: app.widget("logWindow", "logList")["rows"] >= 2, timeout=20)
        time.sleep(1.5)
        app.click("logWindow", "stopButton")
        self.step("after Stop the button stays enabled and reads Stop Now",
                  lambda: wait_for("Stop Now", lambda: app.enabled_widget("logWindow", "stopButton")
                                   and app.widget("logWindow", "stopButton")["text"] == "Stop Now", timeout=3))
        self.step("the log window says the run ends after the cameras in progress",
                  lambda: self.expect(app.widget("logWindow", "stopNoticeLabel")["text"]
                                      == "The run ends after the cameras in progress.",
                                      repr(app.widget("logWindow", "stopNoticeLabel")["text"])))
        time.sleep(2)
        self.step("Stop alone waits for the cameras in progress",
                  lambda: self.expect(not app.window(MAIN) or not self.log_codes(app)
                                      and not app.enabled_widget(MAIN, "acquireButton"),
                                      f"log codes {self.log_codes(app)}"))
        start = time.monotonic()
        app.click("logWindow", "stopButton")
        wait_for("the run to end", lambda: "003" in self.log_codes(app), timeout=90)
        took = time.monotonic() - start
        print(f"        Stop Now to 003 in the log file: {took:.1f} s", flush=True)
        self.step("Stop Now ends the run at once (the time-outs are 20 s and 60 s)",
                  lambda: self.expect(took < 5, f"{took:.1f} s"))
        expected = [("001", ""), ("005", "127.0.5.1"), ("301", "127.0.5.2"), ("301", "127.0.0.1"), ("003", "")]
        self.step("each camera in progress is logged 301, then 003, and no camera after them",
                  lambda: self.expect(entries_of(app.log_lines()) == expected,
                                      f"entries {entries_of(app.log_lines())}"))
        self.step("after the run Stop is greyed and reads Stop again",
                  lambda: wait_for("Stop", lambda: app.widget("logWindow", "stopButton")["text"] == "Stop"
                                   and not app.widget("logWindow", "stopButton")["enabled"], timeout=3))

    def run_again_on_failed(self):
        sim = self.camsim("again-fleet", numbered_fleet(5, refuse=(1,), wrong_password=(3,)))
        app = self.app("again")
        self.import_file(app, sim.camera_file)
        wait_for("counter 5 / 64", lambda: self.counter(app) == "5 / 64")
        app.click(MAIN, "acquireButton")
        wait_for("the run to end", lambda: "002" in self.log_codes(app), timeout=60)
        first = entries_of(app.log_lines())
        self.step("the first run logs errors for the second and the fourth camera",
                  lambda: self.expect([code for code, _ in first] == ["001", "005", "301", "005", "302", "005", "002"],
                                      f"entries {first}"))
        wait_for("the run's end in the window", lambda: self.run_ended(app))
        wait_for("the log window in place", lambda: app.settled_window("logWindow"))
        rect = wait_for("the log list", lambda: app.widget("logWindow", "logList"))["rect"]
        app.click_at(rect["x"] + rect["w"] // 2, rect["y"] + rect["h"] // 2, "3")
        self.step("the log list's menu offers Run Again on Failed Cameras",
                  lambda: wait_for("the item enabled", lambda: app.menu_item("runAgainOnFailedAction")
                                   and app.menu_item("runAgainOnFailedAction")["enabled"]
                                   and app.menu_item("runAgainOnFailedAction")["text"]
                                   == "Run Again on Failed Cameras"))
        app.choose_menu_item("runAgainOnFailedAction")
        wait_for("the second run to end", lambda: self.log_codes(app).count("002") == 2, timeout=60)
        second = entries_of(app.log_lines())[len(first):]
        self.step("a new run over exactly the failed cameras, in list order",
                  lambda: self.expect(second == [("001", ""), ("301", "127.0.5.2"), ("302", "127.0.5.4"), ("002", "")],
                                      f"entries {second}"))
        self.step("the log window counts the run's own cameras",
                  lambda: wait_for("2 / 2", lambda: self.log_counter(app) == "2 / 2", timeout=3))
        self.step("the camera list is unchanged",
                  lambda: self.expect(self.counter(app) == "5 / 64", f"counter {self.counter(app)}"))

    def latin1_password(self):
        # A camera file saved in Latin-1: the password's E9 byte must reach
        # the camera as E9, as the command-line tool sends it.
        sim = self.camsim("latin1", b"[camera latin1]\naddress = 127.0.0.1\nauth = digest\ncard = mounted\n"
                                    b"password = pass\xe9\n")
        app = self.app("latin1")
        self.import_file(app, sim.camera_file)
        self.step("the Latin-1 camera file is imported",
                  lambda: wait_for("counter 1 / 64", lambda: self.counter(app) == "1 / 64"))
        app.click(MAIN, "acquireButton")
        wait_for("the run to end", lambda: self.run_ended(app) and app.log_lines(), timeout=20)
        self.step("the camera accepted the password's bytes (005, not 302)",
                  lambda: self.expect(codes_of(app.log_lines()) == ["001", "005", "002"],
                                      f"log codes {codes_of(app.log_lines())}"))

    def full_list(self):
        app = self.app("full")
        path = os.path.join(app.folder, "cameras64.csv")
        with open(path, "w") as file:
            file.write("Fenrowtool\n")
            for number in range(64):
                file.write(f"127.0.1.{number + 1},root,pass,80\n")
        self.import_file(app, path)
        self.step("64 cameras imported", lambda: wait_for("counter 64 / 64", lambda: self.counter(app) == "64 / 64"))

        def no_horizontal_scroll_bar():
            picture = app.fresh_picture()
            main = next(window for window in picture["windows"] if window["name"] == MAIN)
            scroll_bars = [widget for widget in main["widgets"] if widget["name"] == "qt_scrollarea_hcontainer"]
            camera_list = next(widget for widget in main["widgets"] if widget["name"] == "cameraList")
            total = sum(column["width"] for column in camera_list["columns"])
            return self.expect(not scroll_bars and total <= camera_list["viewport"]["w"],
                               f"columns {total} wide in a viewport of {camera_list['viewport']['w']}, "
                               f"horizontal scroll bar shown: {bool(scroll_bars)}")

        self.step("the columns give way to the vertical scroll bar: no horizontal one", no_horizontal_scroll_bar)

    def copies_side_by_side(self):
        slots = os.path.join(self.desktop.work, "shared-slots")
        frames = []
        for number in range(1, 4):
            app = self.app(f"copy{number}", slots=slots)
            frame = self.step(f"copy {number} opens its main window",
                              lambda: wait_for("its frame", lambda: app.window(MAIN)["frame"]))
            frames.append((frame["x"], frame["y"]))
            screen = app.window(MAIN)["screen"]
            self.step(f"copy {number} lies within the screen",
                      lambda: self.expect(frame["x"] >= screen["x"] and frame["y"] >= screen["y"]
                                          and frame["x"] + frame["w"] <= screen["x"] + screen["w"]
                                          and frame["y"] + frame["h"] <= screen["y"] + screen["h"],
                                          f"frame {frame}, screen {screen}"))
        self.step("no two copies open on the same spot",
                  lambda: self.expect(len(set(frames)) == len(frames), f"frames at {frames}"))

    def docs_screenshots(self):
        """The README's pictures, taken on this desktop: each window with its
        frame, cut from the screen, a run in progress with both windows, and
        the agreement and About box of a first start."""
        out = self.args.shots_docs
        if not out:
            raise StepFailed("--shots-docs names no folder")

        def crop(window, name):
            frame = window["frame"]
            geometry = f"{frame['w']}x{frame['h']}+{frame['x']}+{frame['y']}"
            self.desktop.run("import", "-silent", "-window", "root", "-crop", geometry, "+repage",
                             "+dither", "-colors", "64", "-strip", "PNG8:" + os.path.join(out, name))

        for language in ("en", "ja"):
            sim = self.camsim(f"demo-{language}", None)
            app = self.app(f"docs-{language}", language=language)
            self.import_file(app, sim.camera_file)
            wait_for("the cameras", lambda: self.counter(app) != "0 / 64")
            time.sleep(0.5)
            crop(app.window(MAIN), f"main-window-{language}.png")
            if language == "en":
                # The main window's menu with Cameras at Once open.
                self.open_main_menu(app)
                app.choose_menu_item("camerasAtOnceMenuAction")
                wait_for("the submenu", lambda: app.menu_item("camerasAtOnce1"))
                time.sleep(0.5)
                picture = app.fresh_picture()
                main = next(w for w in picture["windows"] if w["name"] == MAIN)["frame"]
                rects = [main] + [menu["rect"] for menu in picture["menus"]]
                left = min(r["x"] for r in rects)
                top = min(r["y"] for r in rects)
                right = max(r["x"] + r["w"] for r in rects)
                bottom = max(r["y"] + r["h"] for r in rects)
                self.desktop.run("import", "-silent", "-window", "root", "-crop",
                                 f"{right - left}x{bottom - top}+{left}+{top}", "+repage", "+dither", "-colors", "64",
                                 "-strip", "PNG8:" + os.path.join(out, "cameras-at-once-en.png"))
                self.close_menus(app)
            app.click(MAIN, "acquireButton")
            wait_for("the log window", lambda: app.window("logWindow"))
            if language == "en":
                time.sleep(1.5)
                picture = app.fresh_picture()
                frames = [w["frame"] for w in picture["windows"] if w["name"] in (MAIN, "logWindow")]
                left = min(f["x"] for f in frames)
                top = min(f["y"] for f in frames)
                right = max(f["x"] + f["w"] for f in frames)
                bottom = max(f["y"] + f["h"] for f in frames)
                self.desktop.run("import", "-silent", "-window", "root", "-crop",
                                 f"{right - left}x{bottom - top}+{left}+{top}", "+repage", "+dither", "-colors", "64",
                                 "-strip", "PNG8:" + os.path.join(out, "run-in-progress-en.png"))
            wait_for("the run to end", lambda: self.run_ended(app), timeout=60)
            time.sleep(0.5)
            crop(app.fresh_picture() and app.window("logWindow"), f"log-window-{language}.png")
            self.close_all()

            # The first start: the agreement, then About from the main window.
            app = self.app(f"first-{language}", language=language, agreed=False)
            agreement = wait_for("the agreement", lambda: app.window("eulaDialog", active=True), timeout=20)
            time.sleep(0.5)
            crop(agreement, f"agreement-{language}.png")
            app.click("eulaDialog", "agreeButton")
            wait_for("the main window, active and placed", lambda: app.settled_window(MAIN, active=True), timeout=20)
            app.key("F1")
            about = wait_for("the About box", lambda: app.window("aboutDialog", active=True))
            time.sleep(0.5)
            crop(about, f"about-{language}.png")
            app.click("aboutDialog", "okButton")
            self.close_all()
        return True

    def docs_placement(self):
        """The README's picture of the placement at this screen's size: the
        whole screen after a run over the demo fleet, made smaller."""
        out = self.args.shots_docs
        if not out:
            raise StepFailed("--shots-docs names no folder")
        sim = self.camsim("demo-placement", None)
        app = self.app("docs-placement")
        self.import_file(app, sim.camera_file)
        wait_for("the cameras", lambda: self.counter(app) != "0 / 64")
        app.click(MAIN, "acquireButton")
        wait_for("the log window in place", lambda: app.settled_window("logWindow"), timeout=20)
        wait_for("the run to end", lambda: self.run_ended(app), timeout=60)
        time.sleep(0.5)
        self.desktop.run("import", "-silent", "-window", "root", "-resize", "50%", "+dither", "-colors", "64",
                         "-strip", "PNG8:" + os.path.join(out, f"placement-{self.desktop.screen}-en.png"))
        return True

    def apart(self, app):
        main = app.window(MAIN)["frame"]
        log = app.window("logWindow")["frame"]
        overlap_w = min(main["x"] + main["w"], log["x"] + log["w"]) - max(main["x"], log["x"])
        overlap_h = min(main["y"] + main["h"], log["y"] + log["h"]) - max(main["y"], log["y"])
        return self.expect(overlap_w <= 0 or overlap_h <= 0, f"main {main}, log {log}")

    def failed_write_then_save(self):
        sim = self.camsim("fast-fleet", fast_fleet(2))

        def unwritable_log(app):
            # A folder where the log file should be: the append fails, even
            # for root.
            os.makedirs(os.path.join(app.cwd, "Fenrowtool.log"))

        app = self.app("save", prepare=unwritable_log)
        self.import_file(app, sim.camera_file)
        wait_for("counter 2 / 64", lambda: self.counter(app) == "2 / 64")
        app.click(MAIN, "acquireButton")
        self.step("the failed automatic write is reported", lambda: self.message_box(app))
        app.key("Return")
        wait_for("the run to end", lambda: self.run_ended(app), timeout=20)

        app.click("logWindow", "closeButton")
        box = self.step("Close with unsaved text asks 131", lambda: self.message_box(app))
        self.step("question 131 is the close question",
                  lambda: self.expect(self.box_text(box).startswith("The log file is not saved yet."),
                                      f"box says {self.box_text(box)!r}"))
        app.key("Return")  # No is the default
        self.step("No keeps the log window",
                  lambda: wait_for("the question gone", lambda: not app.window(cls="QMessageBox")
                                   and app.window("logWindow")))

        target = os.path.join(app.folder, "saved.log")
        app.click("logWindow", "saveButton")
        wait_for("the save dialog", lambda: app.window(cls="QFileDialog", active=True))
        app.type(target)
        app.key("Return")
        self.step("Save writes the chosen file",
                  lambda: wait_for("the saved log", lambda: os.path.isfile(target)
                                   and len(codes_of(open(target, "rb").read().decode("utf-8", "replace")
                                                    .splitlines())) >= 4))
        app.click("logWindow", "closeButton")
        self.step("after Save, Close closes at once",
                  lambda: wait_for("the log window gone", lambda: not app.window("logWindow")
                                   and not app.window(cls="QMessageBox")))
        self.step("file dialogs left no settings of their own in HOME",
                  lambda: self.expect(not os.path.exists(os.path.join(app.home, ".config", "QtProject.conf")),
                                      "QtProject.conf was written"))

    def captions_fit(self, language):
        sim = self.camsim(f"fleet-{language}", fast_fleet(1))
        app = self.app(f"captions-{language}", language=language)
        self.import_file(app, sim.camera_file)
        wait_for("counter 1 / 64", lambda: self.counter(app) == "1 / 64")
        app.click(MAIN, "acquireButton")
        wait_for("the log window", lambda: app.window("logWindow"))
        wait_for("the run to end", lambda: self.run_ended(app), timeout=20)
        picture = app.fresh_picture()
        for window in picture["windows"]:
            if window["name"] not in (MAIN, "logWindow"):
                continue
            self.step(f"{language}: every caption of {window['name']} fits", lambda: self.captions_of(window))
            self.step(f"{language}: every column of {window['name']} shows its texts",
                      lambda: self.columns_of(window))
        if self.args.shots_docs:
            self.desktop.screenshot(os.path.join(self.args.shots_docs, f"desktop-{language}.png"))

    def captions_of(self, window):
        clipped = []
        for widget in window["widgets"]:
            if "textRoom" not in widget or not widget.get("text"):
                continue
            if widget["textWidth"] > widget["textRoom"] or widget.get("textHeight", 0) > widget.get(
                    "textRoomHeight", 1 << 30):
                clipped.append(f"{widget['name']} {widget['text']!r}: needs {widget['textWidth']}x"
                               f"{widget.get('textHeight')}, has {widget['textRoom']}x{widget.get('textRoomHeight')}")
        return self.expect(not clipped, "; ".join(clipped))

    def columns_of(self, window):
        cut = []
        for widget in window["widgets"]:
            for index, column in enumerate(widget.get("columns", [])):
                if column["width"] == 0:
                    continue  # a column the tool does not use
                need = max(column["cellsNeed"], column["headerNeeds"])
                if need > column["width"]:
                    cut.append(f"{widget['name']} column {index} ({column['header']!r}): needs {need}, "
                               f"has {column['width']}")
        return self.expect(not cut, "; ".join(cut))

    def placement(self):
        """At this screen's size, in every language: the log window lies on
        the screen and off the main window's action buttons, and a real
        click on Acquire Information after a run starts the next run."""
        sim = self.camsim("placement-fleet", fast_fleet(2))
        captions = {}
        for language in LANGUAGES:
            app = self.app(f"placement-{language}", language=language)
            self.import_file(app, sim.camera_file)
            wait_for("counter 2 / 64", lambda: self.counter(app) == "2 / 64")
            app.click(MAIN, "acquireButton")
            wait_for("the log window in place", lambda: app.settled_window("logWindow"), timeout=20)
            wait_for("the run to end", lambda: self.run_ended(app) and len(codes_of(app.log_lines())) >= 4,
                     timeout=30)
            picture = app.fresh_picture()
            main = next(window for window in picture["windows"] if window["name"] == MAIN)
            log = next(window for window in picture["windows"] if window["class"] == "LogWindow")
            screen = main["screen"]
            captions[language] = app.widget(MAIN, "acquireButton")["text"]
            for window, what in ((main, "main window"), (log, "log window")):
                self.step(f"{self.desktop.screen} {language}: the {what} lies within the screen",
                          lambda: self.expect(inside(window["frame"], screen), f"frame {window['frame']}, "
                                              f"screen {screen}"))
            covered = [widget["name"] for widget in main["widgets"]
                       if widget["name"] in ACTION_BUTTONS and overlap(widget["rect"], log["frame"])]
            self.step(f"{self.desktop.screen} {language}: the log window covers no action button",
                      lambda: self.expect(not covered, f"covers {covered}; log {log['frame']}"))
            self.step(f"{self.desktop.screen} {language}: the log window covers nothing of the main window",
                      lambda: self.expect(not overlap(main["frame"], log["frame"]),
                                          f"main {main['frame']}, log {log['frame']}"))
            cut = [widget["name"] for widget in log["widgets"]
                   if widget["name"] in ("logList", "counterLabel", "stopButton", "closeButton")
                   and not inside(widget["rect"], log["rect"])]
            self.step(f"{self.desktop.screen} {language}: every control of the log window shows whole",
                      lambda: self.expect(not cut, f"cut: {cut}; window {log['rect']}"))
            app.click(MAIN, "acquireButton")
            self.step(f"{self.desktop.screen} {language}: a click on Acquire Information starts the next run",
                      lambda: wait_for("a second run in the log file",
                                       lambda: codes_of(app.log_lines()).count("002") == 2, timeout=30))
            if self.args.shots_docs and language in ("en", "de"):
                self.desktop.screenshot(os.path.join(self.args.shots_docs,
                                                     f"placement-{self.desktop.screen}-{language}.png"))
            app.close()
            self.apps.remove(app)
        self.step(f"{self.desktop.screen}: each language spoke its own",
                  lambda: self.expect(len(set(captions.values())) == len(LANGUAGES), f"captions {captions}"))

    def accessibility(self):
        """What a screen reader finds, over AT-SPI: the lists' names, the
        counters as their labels, the log rows' kind, the agreement's name;
        and the Delete key in the camera list."""
        python = self.step("AT-SPI can be read",
                           lambda: atspi_python() or self.expect(False, "no Python with gi and Atspi 2.0: "
                                                                        "scripts/install-deps.sh desktop"))
        fleet = fast_fleet(2) + ("[camera wrongpw]\naddress = 127.0.0.1\nauth = digest\ncard = mounted\n"
                                 "camera_file_password = wrong\n\n")
        sim = self.camsim("a11y-fleet", fleet)
        screen_reader = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}
        app = self.app("a11y", extra_env=screen_reader)
        self.import_file(app, sim.camera_file)
        wait_for("counter 3 / 64", lambda: self.counter(app) == "3 / 64")

        def node(name, probe_app=app):
            return wait_for(f"{name!r} over AT-SPI",
                            lambda: next((n for n in self.atspi(probe_app, python) if n["name"] == name), None),
                            timeout=15, period=0.5)

        camera_list = self.step("the camera list has its name", lambda: node("Camera List"))
        self.step("the camera list reads as a list of rows",
                  lambda: self.expect(camera_list["role"] in ("tree", "tree table", "table"),
                                      f"role {camera_list['role']}"))
        counter = self.step("the camera counter reads over AT-SPI", lambda: node("3 / 64"))
        self.step("the camera counter labels the camera list",
                  lambda: self.expect(["label-for", "Camera List"] in [r[:2] for r in counter["relations"]],
                                      f"relations {counter['relations']}"))

        viewport = app.widget(MAIN, "cameraList")["viewport"]
        self.desktop.run("xdotool", "mousemove", "--sync", str(viewport["x"] + 40), str(viewport["y"] + 6))
        self.desktop.run("xdotool", "click", "1")
        wait_for("Delete enabled", lambda: app.enabled_widget(MAIN, "deleteCameraButton"))
        app.key("Delete")
        self.step("the Delete key in the camera list deletes the selected camera",
                  lambda: wait_for("counter 2 / 64", lambda: self.counter(app) == "2 / 64"))

        app.click(MAIN, "acquireButton")
        wait_for("the run to end", lambda: self.run_ended(app) and len(codes_of(app.log_lines())) >= 4, timeout=30)
        log_list = self.step("the log list has its name", lambda: node("Log List"))
        cells = log_list.get("cells", [])
        expected_kinds = [("Information:", "(001)"), ("Information, 127.0.0.1:", "(005)"),
                          ("Error, 127.0.0.1:", "(302)"), ("Information:", "(002)")]
        self.step("each log row reads information or error, the camera, the message and its code",
                  lambda: self.expect(len(cells) == 4 and all(cell.startswith(start) and cell.endswith(end)
                                                              for cell, (start, end) in zip(cells, expected_kinds)),
                                      f"rows read {cells}"))
        log_counter = self.step("the log counter reads over AT-SPI", lambda: node("2 / 2"))
        self.step("the log counter labels the log list",
                  lambda: self.expect(["label-for", "Log List"] in [r[:2] for r in log_counter["relations"]],
                                      f"relations {log_counter['relations']}"))
        self.close_all()

        first = self.app("a11y-first", agreed=False, extra_env=screen_reader)
        wait_for("the agreement", lambda: first.window("eulaDialog", active=True), timeout=20)
        self.step("the agreement text has its name", lambda: node("License Agreement", first))

    def atspi(self, app, python):
        result = subprocess.run([python, ATSPI_TREE, str(app.process.pid)], env=self.desktop.env,
                                capture_output=True, timeout=30)
        if result.returncode != 0:
            raise StepFailed(f"atspi_tree.py: {result.stderr.decode(errors='replace').strip()[-500:]}")
        return json.loads(result.stdout)["nodes"]

    @staticmethod
    def expect(condition, detail):
        if not condition:
            raise StepFailed(detail)
        return True


def inside(rect, area):
    return (rect["x"] >= area["x"] and rect["y"] >= area["y"] and rect["x"] + rect["w"] <= area["x"] + area["w"]
            and rect["y"] + rect["h"] <= area["y"] + area["h"])


def overlap(a, b):
    return (min(a["x"] + a["w"], b["x"] + b["w"]) > max(a["x"], b["x"])
            and min(a["y"] + a["h"], b["y"] + b["h"]) > max(a["y"], b["y"]))


SCENARIOS = {
    "enter": Scenarios.enter_in_a_field,
    "bytes": Scenarios.host_name_in_bytes,
    "missing": Scenarios.missing_camera_file,
    "stop": Scenarios.stop_and_second_run,
    "atonce": Scenarios.cameras_at_once,
    "stopnow": Scenarios.stop_now,
    "again": Scenarios.run_again_on_failed,
    "save": Scenarios.failed_write_then_save,
    "latin1": Scenarios.latin1_password,
    "full": Scenarios.full_list,
    "copies": Scenarios.copies_side_by_side,
    "docs": Scenarios.docs_screenshots,
    "placement": Scenarios.placement,
    "docs-placement": Scenarios.docs_placement,
    "a11y": Scenarios.accessibility,
    "de": lambda self: self.captions_fit("de"),
    "ja": lambda self: self.captions_fit("ja"),
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--camsim", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--work")
    parser.add_argument("--shots", help="folder for screenshots of failed steps")
    parser.add_argument("--shots-docs", help="folder for the documentation's screenshots")
    parser.add_argument("--only", nargs="*", choices=sorted(SCENARIOS))
    parser.add_argument("--screen", default="2048x1152", help="the X server's screen size")
    args = parser.parse_args()
    args.app = os.path.abspath(args.app)
    args.camsim = os.path.abspath(args.camsim)

    missing = [tool for tool in ("Xvfb", "openbox", "xdotool", "xprop", "xmodmap", "dbus-daemon", "import")
               if not shutil.which(tool)]
    if missing:
        print(f"missing {', '.join(missing)}: run scripts/install-deps.sh desktop")
        return 1

    # The programs start in folders of their own: every path must be whole.
    work = os.path.abspath(args.work) if args.work else tempfile.mkdtemp(prefix="fenrow-desktop-")
    if args.shots_docs:
        args.shots_docs = os.path.abspath(args.shots_docs)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    args.shots = args.shots or work
    os.makedirs(args.shots, exist_ok=True)
    desktop = Desktop(work, args.screen)
    scenarios = Scenarios(args, desktop)
    failed_scenarios = []
    try:
        desktop.start()
        # The pictures are taken on demand; the placement runs in a test of
        # its own for each screen size.
        for name in args.only or [name for name in SCENARIOS
                                  if name not in ("docs", "docs-placement", "placement")]:
            print(f"== {name}", flush=True)
            try:
                SCENARIOS[name](scenarios)
            except StepFailed as error:
                if not str(error).startswith("step "):
                    scenarios.failed += 1
                    print(f"FAILED  {name}: {error}", flush=True)
                failed_scenarios.append(name)
            except Exception:  # a fault of the driver still names its scenario
                traceback.print_exc()
                scenarios.failed += 1
                failed_scenarios.append(name)
            finally:
                scenarios.close_all()
    finally:
        scenarios.close_all()
        desktop.stop()
    if failed_scenarios:
        print(f"failed scenarios: {' '.join(failed_scenarios)}; work folder {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{scenarios.passed} passed, {scenarios.failed} failed")
    return 1 if failed_scenarios else 0


if __name__ == "__main__":
    sys.exit(main())
