#!/usr/bin/env python3
"""The built program on a real X server under a real window manager.

display_test.py PROGRAM

Starts Xvfb and openbox, runs a copy of PROGRAM in a temporary folder with a data file and a
settings file of its own, under ja_JP.UTF-8 as its users do, and drives it with xdotool as a
person would with the keyboard: the window stands where the settings put it, looks right, adds
an entry through the record menu and the edit dialog, and writes its settings when the window
manager closes it. The window then shows pixel for pixel the same under C.UTF-8, started with
Qt's -platform and -display options. A run without a data file answers the error box that comes
before the window.

Exits 77, which CTest reports as skipped, when no X server can be started here.
"""

import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
TIMEOUT = 30  # seconds for any one thing to happen; only a fault ever waits this long
CLIENT_SIZE = (242, 266)
NAVY = (0, 0, 128)
WHITE = (255, 255, 255)

# The settings file as a user would leave it: all twelve keys, the window at (150, 120).
SETTINGS = {
    ("Pos", "Left"): "150",
    ("Pos", "Top"): "120",
    ("Data", "File0"): "fixture.csv",
    ("Data", "File1"): "fixture.csv",
    ("Data", "File2"): "train.csv",
    ("Data", "File3"): "train.csv",
    ("Data", "Name0"): "Fixture",
    ("Data", "Name1"): "会社用",
    ("Data", "Name2"): "時刻表１",
    ("Data", "Name3"): "時刻表２",
    ("Data", "num"): "0",
    ("Edit", "Path"): "mousepad",
}

# The same as the program writes it back: a file of an older version gains the program's own
# keys, each data set's tab for vCards without a reading at the first group tab.
WRITTEN = SETTINGS | {("Kanadex", f"VCardNoReadingTab{n}"): "1" for n in range(4)}

# A header naming the fields and one group, and two entries in the group whose Shift-JIS bytes
# hold a backslash as a second byte (ソ, 表), which must come back untouched.
FIXTURE_LINES = [
    "0,あ,電話,FAX,メール,携帯,メモ",
    "0,友人",
    "1,ソニー 太郎,03-0000-0001,,taro@example.jp,,表計算<BR>予定表",
    "1,山田 花子,03-0000-0002,,,,",
]
TYPED_NAME = "Zed"
TYPED_DETAILS = ["111", "222", "333", "444"]
TYPED_MEMO = ["memo one", "memo two"]
# Added on the first group's page: its key, then what was typed. It sorts after the header lines
# and before the kana and kanji names.
ADDED_LINE = "1,Zed,111,222,333,444,memo one<BR>memo two"


class Failure(Exception):
    pass


class Skip(Exception):
    pass


def sjis_lines(lines):
    return b"".join(line.encode("cp932") + b"\r\n" for line in lines)


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


class Display:
    """Xvfb on a free display number with openbox on it, and the tools that talk to them."""

    def __init__(self, home):
        self.home = home
        self.processes = []
        self.env = None

    def start(self):
        if shutil.which("Xvfb") is None:
            raise Skip("Xvfb is not installed (scripts/install-deps installs it)")
        missing = [t for t in ("openbox", "xdotool", "xwininfo", "xprop", "import")
                   if shutil.which(t) is None]
        if missing:
            raise Failure(f"missing {', '.join(missing)}: run scripts/install-deps")
        # Xvfb picks a free display itself and writes its number to the pipe when it is ready.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
             "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.close(write_end)
        self.processes.append(xvfb)
        with os.fdopen(read_end) as numbers:
            ready, _, _ = select.select([numbers], [], [], TIMEOUT)
            number = numbers.readline().strip() if ready else ""
        if not number:
            xvfb.kill()
            reason = xvfb.stderr.read().decode(errors="replace").strip().splitlines()
            raise Skip("Xvfb could not start: " + (
                reason[-1] if reason else f"no display within {TIMEOUT} seconds"))
        self.env = dict(os.environ, DISPLAY=":" + number, HOME=self.home)
        self.env.pop("WAYLAND_DISPLAY", None)
        openbox = subprocess.Popen(["openbox", "--sm-disable"], env=self.env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.processes.append(openbox)
        wait_for("openbox to manage the screen",
                 lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"))

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def run(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True, check=False,
                              text=True, timeout=TIMEOUT).stdout

    def windows(self, title_pattern):
        """The visible windows whose whole title matches the regular expression."""
        return self.run("xdotool", "search", "--onlyvisible", "--name",
                        f"^{title_pattern}$").split()

    def window(self, title_pattern):
        return wait_for(f"a window titled {title_pattern}",
                        lambda: self.windows(title_pattern))[0]

    def popup_shown(self):
        """A visible window that the window manager leaves alone: a menu, or a hint."""
        for window in self.run("xdotool", "search", "--onlyvisible", "--class", ".").split():
            if "Override Redirect State: yes" in self.run("xwininfo", "-id", window):
                return window
        return None

    def activate(self, window):
        self.run("xdotool", "windowactivate", "--sync", window)
        wait_for("the window to take the focus",
                 lambda: self.run("xdotool", "getactivewindow").strip() == str(int(window)))

    def keys(self, *keys):
        self.run("xdotool", "key", "--delay", "30", *keys)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "30", text)

    def frame(self, window):
        """The outer frame's left and top, and the client area's width and height."""
        info = self.run("xwininfo", "-id", window)

        def number(label):
            return int(re.search(label + r":\s*(-?\d+)", info).group(1))

        extents = self.run("xprop", "-id", window, "_NET_FRAME_EXTENTS")
        left, _right, top, _bottom = map(int, re.findall(r"\d+", extents.split("=")[1]))
        return ((number("Absolute upper-left X") - left, number("Absolute upper-left Y") - top),
                (number("Width"), number("Height")))

    def picture(self, window, width, height):
        """The client area's pixels, 8-bit r, g, b row by row."""
        raw = subprocess.run(["import", "-window", window, "-depth", "8", "rgb:-"],
                             env=self.env, capture_output=True, check=True,
                             timeout=TIMEOUT).stdout
        if len(raw) != width * height * 3:
            raise Failure(f"the window's picture has {len(raw)} bytes, not {width}x{height}x3")
        return raw

    def pixels(self, window, width, height):
        """The client area's pixels as a function of x and y, giving (r, g, b)."""
        raw = self.picture(window, width, height)
        return lambda x, y: tuple(raw[(y * width + x) * 3:(y * width + x) * 3 + 3])


class Program:
    """A copy of the program in a folder of its own, started on the display."""

    def __init__(self, display, folder, built):
        self.display = display
        self.folder = folder
        os.makedirs(folder)
        self.path = os.path.join(folder, "kanadex")
        shutil.copy2(built, self.path)
        self.log = os.path.join(folder, "output.log")
        self.process = None

    def start(self, locale="ja_JP.UTF-8", qt_options=False):
        """Started in the locale given, as Japanese users run it unless told otherwise. With
        qt_options, the display and the platform come as Qt's standard options alone."""
        runtime = os.path.join(self.folder, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env = dict(self.display.env, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=runtime, LANG=locale)
        for variable in ("QT_IM_MODULE", "XMODIFIERS", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                         "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANGUAGE"):
            env.pop(variable, None)
        command = [self.path]
        if qt_options:
            command += ["-platform", "xcb", "-display", env.pop("DISPLAY")]
            env.pop("QT_QPA_PLATFORM")
        with open(self.log, "ab") as log:
            self.process = subprocess.Popen(command, cwd="/", env=env, stdout=log,
                                            stderr=subprocess.STDOUT)

    def wait_for_end(self):
        try:
            code = self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after its window was closed")
        if code != 0:
            raise Failure(f"the program ended with {code}")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def output(self):
        with open(self.log, "rb") as log:
            return log.read().decode(errors="replace")

    def file(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def settings(self):
        """The settings file's keys, by section and key, decoded."""
        values = {}
        section = None
        for line in self.read("kanadex.INI").decode("cp932").splitlines():
            if line.startswith("[") and line.endswith("]"):
                section = line[1:-1]
            elif "=" in line:
                key, value = line.split("=", 1)
                values[(section, key)] = value
        return values


def check(condition, message):
    if not condition:
        raise Failure(message)


def write_settings(path, settings):
    text = ""
    for section in ("Pos", "Data", "Edit"):
        text += f"[{section}]\r\n"
        text += "".join(f"{key}={value}\r\n" for (s, key), value in settings.items() if s == section)
    with open(path, "wb") as f:
        f.write(text.encode("cp932"))


def browse_add_and_close(display, program):
    """The window at its place, its looks, one entry added by keyboard, closed by the manager."""
    write_settings(program.file("kanadex.INI"), SETTINGS)
    with open(program.file("fixture.csv"), "wb") as f:
        f.write(sjis_lines(FIXTURE_LINES))
    program.start()
    window = display.window(r"Kanadex\(Fixture\)")

    (left, top), size = display.frame(window)
    check((left, top) == (150, 120), f"the frame stands at {(left, top)}, not at (150, 120)")
    check(size == CLIENT_SIZE, f"the client area is {size}, not {CLIENT_SIZE}")

    # The name list at (0, 82) lists the group's two entries, the first selected: a white row at
    # the top, and navy below the last row.
    pixel = display.pixels(window, *CLIENT_SIZE)
    check(pixel(95, 88) == WHITE, f"the selected row is {pixel(95, 88)}, not white")
    check(pixel(50, 170) == NAVY, f"the name list is {pixel(50, 170)}, not navy")

    # The record menu from the keyboard, on the name list, and its first entry, 追加. The focus
    # starts in the tab strip, and the group's page hides the column buttons that follow it.
    # The pointer stays away, so that no hint opens.
    display.run("xdotool", "mousemove", "0", "0")
    display.activate(window)
    display.keys("Tab", "Menu")
    wait_for("the record menu", display.popup_shown)
    display.keys("Down", "Return")
    dialog = display.window("編集画面")

    # The focus starts in the name, the reading below it is left empty; the memo comes after the
    # two buttons.
    display.activate(dialog)
    display.type(TYPED_NAME)
    display.keys("Tab")
    for detail in TYPED_DETAILS:
        display.keys("Tab")
        display.type(detail)
    display.keys("Tab", "Tab", "Tab")
    display.type(TYPED_MEMO[0])
    display.keys("Return")
    display.type(TYPED_MEMO[1])
    display.keys("shift+Tab", "shift+Tab", "Return")

    expected = sjis_lines(FIXTURE_LINES[:2] + [ADDED_LINE] + FIXTURE_LINES[2:])
    try:
        wait_for("the added entry", lambda: program.read("fixture.csv") == expected)
    except Failure:
        raise Failure(f"the data file holds {program.read('fixture.csv')!r}, not {expected!r}")
    wait_for("the dialog to close", lambda: not display.windows("編集画面"))

    # Closed as the window manager closes it, the program writes its settings and ends.
    display.activate(window)
    display.keys("alt+F4")
    program.wait_for_end()
    check(program.settings() == WRITTEN,
          f"the settings file holds {program.settings()}, not {WRITTEN}")
    check(program.read("fixture.csv") == expected, "the data file changed after the add")


def same_look_in_both_locales(display, program):
    """Under ja_JP.UTF-8 the window shows exactly what it shows under C.UTF-8, where it is
    started with Qt's -platform and -display options instead of the environment."""
    write_settings(program.file("kanadex.INI"), SETTINGS)
    with open(program.file("fixture.csv"), "wb") as f:
        f.write(sjis_lines(FIXTURE_LINES))
    display.run("xdotool", "mousemove", "0", "0")
    pictures = []
    for locale, qt_options in (("ja_JP.UTF-8", False), ("C.UTF-8", True)):
        program.start(locale, qt_options)
        window = display.window(r"Kanadex\(Fixture\)")
        display.activate(window)
        pictures.append(display.picture(window, *CLIENT_SIZE))
        display.keys("alt+F4")
        program.wait_for_end()
    if pictures[0] != pictures[1]:
        for locale, picture in zip(("ja", "c"), pictures):
            subprocess.run(["convert", "-size", "%dx%d" % CLIENT_SIZE, "-depth", "8",
                            "rgb:-", os.path.abspath(f"display_test_{locale}.png")],
                           input=picture, check=False, timeout=TIMEOUT)
        raise Failure("the window under ja_JP.UTF-8 differs from the one under C.UTF-8 "
                      "(display_test_ja.png, display_test_c.png)")


def first_start_without_data(display, program):
    """The error box comes first; answered, the window opens, and closing writes the settings."""
    program.start()
    box = display.window("Kanadex")
    check(not display.windows(r"Kanadex\(.*\)"), "the main window showed before the error box")
    display.activate(box)
    display.keys("Return")
    window = display.window(r"Kanadex\(自宅用\)")
    check(not display.windows("Kanadex"), "the error box stayed open")

    (left, top), size = display.frame(window)
    check((left, top) == (100, 100), f"the frame stands at {(left, top)}, not at (100, 100)")
    check(size == CLIENT_SIZE, f"the client area is {size}, not {CLIENT_SIZE}")

    display.activate(window)
    display.keys("alt+F4")
    program.wait_for_end()
    settings = program.settings()
    check(set(settings) == set(WRITTEN), f"the settings file holds the keys {sorted(settings)}")
    # Stored relative to the program's folder, so that the data files move with it.
    check(settings[("Data", "File0")] == "tel.csv",
          f"File0 is {settings[('Data', 'File0')]}, not the tel.csv beside the program")
    check(not os.path.exists(program.file("tel.csv")), "a missing data file was created")


class ScreenReader:
    """An AT-SPI client on a session bus of its own, as a screen reader listens to the window:
    the events it is told, each with the role, name and states of what it is about."""

    EVENTS = ("focus:", "object:state-changed:focused", "object:state-changed:selected",
              "object:property-change:accessible-description")

    def __init__(self, display):
        self.display = display
        self.processes = []
        self.heard = []

    def start(self):
        missing = [t for t in ("dbus-daemon", "/usr/libexec/at-spi-bus-launcher")
                   if shutil.which(t) is None]
        if missing:
            raise Failure(f"missing {', '.join(missing)}: run scripts/install-deps")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=self.display.env, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        self.processes.append(bus)
        address = bus.stdout.readline().strip()
        # The client library finds the bus in its own environment, the program in its.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
        self.display.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.processes.append(subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.display.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        try:
            import pyatspi
            from gi.repository import Gio, GLib
        except ImportError:
            raise Failure("missing python3-pyatspi: run scripts/install-deps")
        self.pyatspi, self.context = pyatspi, GLib.MainContext.default()
        # As a screen reader starting does: programs then offer their windows on the bus.
        session = Gio.bus_get_sync(Gio.BusType.SESSION)

        def enable():
            try:
                for status in ("IsEnabled", "ScreenReaderEnabled"):
                    session.call_sync(
                        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                        GLib.Variant("(ssv)", ("org.a11y.Status", status, GLib.Variant("b", True))),
                        None, Gio.DBusCallFlags.NONE, -1, None)
                return True
            except GLib.Error:
                time.sleep(0.05)
                return False
        wait_for("the accessibility bus", enable)
        for event in self.EVENTS:
            pyatspi.Registry.registerEventListener(self._heard, event)

    def stop(self):
        for process in reversed(self.processes):
            process.terminate()
            process.wait()

    def describe(self, accessible):
        try:
            states = accessible.getState()
            flags = [name for name, state in (("focused", self.pyatspi.STATE_FOCUSED),
                                               ("selected", self.pyatspi.STATE_SELECTED),
                                               ("editable", self.pyatspi.STATE_EDITABLE),
                                               ("read-only", self.pyatspi.STATE_READ_ONLY))
                     if states.contains(state)]
            return (accessible.getRoleName(), accessible.name, accessible.description, flags)
        except Exception:  # the object is gone, as a result cell of an earlier query
            return ("gone", "", "", [])

    def _heard(self, event):
        if event.type.startswith("focus") and not event.detail1 and event.type != "focus:":
            return  # a focus lost
        self.heard.append((event.type, self.describe(event.source)))

    def pump(self, seconds=0.5):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            while self.context.pending():
                self.context.iteration(False)
            time.sleep(0.02)

    def listen(self):
        """What is heard from now on."""
        self.pump()
        self.heard = []

    def focused(self):
        """The things that took the focus, as (role, name), in order."""
        self.pump()
        return [(what[0], what[1]) for kind, what in self.heard if kind == "focus:"]

    def application(self):
        def find():
            for app in self.pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "Kanadex":
                    return app
            self.pump(0.1)
            return None
        return wait_for("the program on the accessibility bus", find)

    def find(self, accessible, role, name=None):
        if accessible.getRoleName() == role and name in (None, accessible.name):
            return accessible
        for child in accessible:
            found = child is not None and self.find(child, role, name)
            if found:
                return found
        return None


def screen_reader(display, program):
    """What a screen reader is told while the keyboard and an assistive tool use the window."""
    reader = ScreenReader(display)
    reader.start()
    try:
        heard_from_window(display, program, reader)
    finally:
        reader.stop()


def heard_from_window(display, program, reader):
    write_settings(program.file("kanadex.INI"), SETTINGS)
    with open(program.file("fixture.csv"), "wb") as f:
        f.write(sjis_lines(FIXTURE_LINES + ["か,加藤 一郎,03-0000-0003"]))
    program.start()
    window = display.window(r"Kanadex\(Fixture\)")
    app = reader.application()
    display.run("xdotool", "mousemove", "0", "0")
    display.activate(window)
    wait_for("the tab strip's focus", lambda: reader.find(app, "page tab list").getState()
             .contains(reader.pyatspi.STATE_FOCUSED) or reader.pump(0.1))

    tabs = reader.find(app, "page tab list")
    names = [tab.name for tab in tabs if tab.getRoleName() == "page tab"]
    check(names == ["あ", "か", "さ", "た", "な", "は", "ま", "や", "ら", "わ", "友人"],
          f"the reader is offered the tabs {names}")
    fields = [reader.describe(reader.find(app, "text", label))
              for label in ("電話", "FAX", "メール", "携帯")]
    check(all(flags == ["read-only"] for _, _, _, flags in fields),
          f"the detail fields are {fields}, not read-only text")

    # Tab from the strip to the name list: the list by its page, then the selected name.
    reader.listen()
    display.keys("Tab")
    heard = wait_for("the selected name", lambda: reader.focused()[-1:] == [
        ("list item", "ソニー 太郎")] and reader.focused())
    check(heard == [("list", "友人 の名前"), ("list item", "ソニー 太郎")],
          f"focusing the name list was heard as {heard}")
    print(f"  focusing the name list: {heard}")

    # Typing in the search field: the focus stays there, and the count is what changes.
    display.keys("ctrl+f")
    display.window("検索")
    wait_for("the search field's focus", lambda: ("text", "検索") in reader.focused())
    reader.listen()
    display.type("03")
    wait_for("the count", lambda: any(kind.endswith("description") and what[2] == "3 件"
                                     for kind, what in reader.heard) or reader.pump(0.1))
    check(reader.focused() == [], f"typing moved the reader's focus: {reader.focused()}")
    told = [what[2] for kind, what in reader.heard if kind.endswith("description")]
    print(f"  typing 03 in search: focus events {reader.focused()}, counts told {told}")
    display.keys("Escape")

    # From the column button お on the tab あ, a search jumps to the group page, which hides it.
    display.keys("shift+Tab")
    display.keys("Left")
    for _ in range(9):
        display.keys("Left")
    display.keys("Tab", "Tab", "Tab", "Tab", "Tab")
    wait_for("the column button お", lambda: reader.focused()[-1:] == [("push button", "お")])
    display.keys("ctrl+f")
    display.window("検索")
    display.type("taro")
    reader.listen()
    display.keys("Return")
    wait_for("the found name", lambda: reader.focused()[-1:] == [("list item", "ソニー 太郎")])
    print(f"  search jump from a column button: {reader.focused()}")

    # An assistive tool picks a name: grabFocus on its row, as switch control does.
    display.keys("Tab")
    listed = reader.find(app, "list")
    row = listed.getChildAtIndex(1)
    reader.listen()
    check(row.queryComponent().grabFocus(), "grabFocus on a name was refused")
    wait_for("the picked name", lambda: reader.focused()[-1:] == [("list item", "山田 花子")])
    detail = reader.find(app, "text", "電話").queryText().getText(0, -1)
    check(detail == "03-0000-0002", f"the picked name shows {detail}")
    print(f"  picking 山田 花子 with grabFocus: {reader.focused()}, 電話 shows {detail}")
    display.keys("alt+F4")
    program.wait_for_end()


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    built = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="kanadex-display-") as scratch:
        home = os.path.join(scratch, "home")
        os.makedirs(home)
        display = Display(home)
        programs = []
        try:
            display.start()
            for name, scenario in (("browse", browse_add_and_close),
                                   ("both locales", same_look_in_both_locales),
                                   ("first start", first_start_without_data),
                                   ("screen reader", screen_reader)):
                program = Program(display, os.path.join(scratch, name.replace(" ", "-")), built)
                programs.append(program)
                try:
                    scenario(display, program)
                except Failure as failure:
                    # What the screen showed then, for whoever reads the failure.
                    display.run("import", "-window", "root", os.path.abspath("display_test.png"))
                    raise Failure(f"{name}: {failure}\nprogram output:\n{program.output()}")
                print(f"{name}: passed")
        except Skip as skip:
            print(f"SKIPPED: {skip}")
            return SKIPPED
        except Failure as failure:
            print(f"FAILED: {failure}", file=sys.stderr)
            return 1
        finally:
            for program in programs:
                program.stop()
            display.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
