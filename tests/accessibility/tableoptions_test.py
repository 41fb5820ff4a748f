#!/usr/bin/env python3
"""Opens the table options' context menu with the menu key on the file list, ticks an option and reads the
settings file afterwards, through the accessibility bus only, as a screen reader user would.

Usage: tableoptions_test.py PROGRAM

The settings file starts with the keys of earlier versions; afterwards they hold their values exactly and
the new key is there. Exits 77 (skipped) when the machine lacks the virtual display, the buses or pyatspi.
"""

import os
import signal
import sys

import desktop
from screenreader_test import Failed, OutOfTime, ScreenReader, check, stop

OLD_SETTINGS = {
    "Option1": "False",
    "Option2": "True",
    "Extension": "*.txt",
    "LastFolder": "/nowhere/to be found",
    "Snapshot": "recorded",
}
MENU = "Table Options"
OPTIONS = ("Keep one header row", "Add a Source column")
TICKED = "Keep one header row"
# Keys in the X server's default keyboard map.
MENU_KEYCODE = 135
DOWN_KEYCODE = 116
DEADLINE = 60


def settings_file(home):
    return os.path.join(home, ".config", "Marrowfin.ini")


def read_settings(path):
    values = {}
    section = None
    with open(path, encoding="utf-8") as ini:
        for line in ini:
            line = line.strip()
            if line.startswith("["):
                section = line
            elif "=" in line and section == "[Quillbrook]":
                key, value = line.split("=", 1)
                values[key] = value
    return values


def drive(reader, pyatspi, pid, home):
    application = reader.application(pid)
    window = reader.wait_for(lambda: next(iter(application), None), "the main window")
    files = reader.wait_for(lambda: reader.find(window, "tree", "CSV Files"), "the file list")
    # Without a window manager the keyboard goes where the pointer is: into the list, which then takes focus.
    x, y, width, height = files.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + width // 2, y + height // 2, "b1c")
    files.queryComponent().grabFocus()
    reader.wait_for(lambda: files.getState().contains(pyatspi.STATE_FOCUSED) or None, "the list to take focus")

    # Qt leaves popups out of the application's windows: a screen reader meets a menu through the focus that
    # moves onto its items, and so does this test.
    focused = []
    listener = lambda event: focused.append(event.source)
    pyatspi.Registry.registerEventListener(listener, "object:state-changed:focused")
    pyatspi.Registry.generateKeyboardEvent(MENU_KEYCODE, None, pyatspi.KEY_PRESSRELEASE)
    reader.pump(0.5)
    # As a user does, Down moves onto the first item.
    pyatspi.Registry.generateKeyboardEvent(DOWN_KEYCODE, None, pyatspi.KEY_PRESSRELEASE)

    def menu():
        for source in focused:
            try:
                parent = source.parent
                if source.getRoleName() == "menu item" and parent is not None and parent.name == MENU:
                    return parent
            except Exception:  # gone while being read
                continue
        return None

    shown = reader.wait_for(menu, "the table options' menu")
    pyatspi.Registry.deregisterEventListener(listener, "object:state-changed:focused")
    items = [child for child in reader.descendants(shown) if child.getRoleName() == "menu item"]
    check([item.name for item in items] == list(OPTIONS), f"the menu offers {[item.name for item in items]}")
    item = next(item for item in items if item.name == TICKED)
    actions = item.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    action = next((name for name in ("Toggle", "Press", "Click") if name in names), None)
    check(action is not None, f"{TICKED!r} can be ticked (it offers {names})")
    actions.doAction(names.index(action))

    path = settings_file(home)
    reader.wait_for(lambda: read_settings(path).get("HeaderOnce") == "True" or None, "the new key written")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    program = os.path.abspath(sys.argv[1])
    reason = desktop.missing_tools()
    if reason:
        print("skipped: " + reason)
        return desktop.SKIP
    for signum in (signal.SIGALRM, signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(signum, stop)
    signal.alarm(DEADLINE)
    with desktop.Session() as session:
        os.environ.update(session.env)
        import pyatspi

        reader = ScreenReader(pyatspi)
        home = os.path.join(session.folder, "home")
        os.makedirs(os.path.join(home, ".config"))
        with open(settings_file(home), "w", encoding="utf-8") as ini:
            ini.write("[Quillbrook]\n" + "".join(f"{key}={value}\n" for key, value in OLD_SETTINGS.items()))
        env = dict(
            session.env,
            HOME=home,
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            QT_QPA_PLATFORM="xcb",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            QT_ACCESSIBILITY="1",
        )
        process = session.start([program], env=env)
        try:
            drive(reader, pyatspi, process.pid, home)
            values = read_settings(settings_file(home))
            for key, value in OLD_SETTINGS.items():
                check(values.get(key) == value, f"{key} keeps {value!r}, not {values.get(key)!r}")
            check(values.get("HeaderOnce") == "True", f"HeaderOnce is written: {values}")
            check("SourceColumn" not in values, f"an option not touched writes no key: {values}")
        except (Failed, OutOfTime) as failure:
            print("FAILED: " + str(failure), file=sys.stderr)
            return 1
        finally:
            pyatspi.Registry.deregisterEventListener(reader._heard, "object:property-change:accessible-description")
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
