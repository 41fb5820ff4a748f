#!/usr/bin/env python3
"""Drives the real program as a screen reader does, through the accessibility bus only.

Usage: screenreader_test.py PROGRAM

Reads the main window's names, loads the sample files and imports them by the buttons' accessible actions,
answers every message box through its own buttons, and reads the workbook window's headers and cells back.
Exits 77 (skipped) when the machine lacks the virtual display, the buses or pyatspi.
"""

import csv
import os
import shutil
import signal
import sys
import time

import desktop

CAPTION = "Quillbrook"
LIST_TIP = (
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to "
    "reveal full names."
)
BUTTONS = (
    "Help",
    "Add CSV File(s)",
    "Add All CSV File(s) In Folder",
    "Clear List",
    "Load Sample/Example Files",
    "Start Importing",
)
OPTIONS = ("Import all CSV files to one sheet", "Import each CSV file to a separate sheet")
WAIT = 20.0
REMOVED_SAMPLE = "zz-removed-before-its-turn.csv"
# The whole run, started processes included, ends within this many seconds.
DEADLINE = 60


class OutOfTime(Exception):
    pass


def stop(signum, frame):
    # Unwinding ends every process the session started.
    raise OutOfTime(f"stopped by signal {signum}")


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)


class ScreenReader:
    """What a screen reader does with the program: find, read, press."""

    def __init__(self, pyatspi):
        self.pyatspi = pyatspi
        from gi.repository import GLib

        self.context = GLib.MainContext.default()
        self.descriptions = []
        pyatspi.Registry.registerEventListener(self._heard, "object:property-change:accessible-description")

    def _heard(self, event):
        # As a screen reader does, the text is read when the event is handled: by then it may have moved on.
        try:
            if event.source.getRoleName() == "progress bar":
                self.descriptions.append(event.source.description)
        except Exception:  # the source may be gone by the time the event is read
            pass

    def pump(self, seconds=0.05):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.context.pending():
                self.context.iteration(False)
            time.sleep(0.01)

    def wait_for(self, find, what, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = find()
            # Not a truth test: an accessible object without children counts as false.
            if found is not None and found is not False:
                return found
            self.pump(0.1)
        raise Failed("timed out waiting for " + what)

    def application(self, pid):
        def find():
            for application in self.pyatspi.Registry.getDesktop(0):
                try:
                    if application is not None and application.get_process_id() == pid:
                        return application
                except Exception:
                    continue
            return None

        return self.wait_for(find, "the program on the accessibility bus")

    @staticmethod
    def descendants(node, skip_roles=("table", "tree", "tree table")):
        """Every node below node, without entering grids (their cells are read through the table)."""
        pending = [node]
        while pending:
            parent = pending.pop(0)
            try:
                children = [parent.getChildAtIndex(i) for i in range(max(parent.childCount, 0))]
            except Exception:  # gone while being read
                continue
            for child in children:
                if child is None:
                    continue
                yield child
                if child.getRoleName() not in skip_roles:
                    pending.append(child)

    def find(self, node, role, name=None):
        for child in self.descendants(node):
            if child.getRoleName() == role and (name is None or child.name == name):
                return child
        return None

    def windows(self, application, role):
        """The program's shown top-level windows of a role (a closed box may linger a moment, defunct)."""
        shown = []
        for child in application:
            try:
                if child is not None and child.getRoleName() == role and self.showing(child):
                    shown.append(child)
            except Exception:
                continue
        return shown

    def gone(self, node):
        try:
            return not self.showing(node)
        except Exception:  # the object no longer exists
            return True

    def showing(self, node):
        states = node.getState()
        return states.contains(self.pyatspi.STATE_SHOWING) and not states.contains(self.pyatspi.STATE_DEFUNCT)

    def press(self, node, action):
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        check(action in names, f"{node.name!r} offers {action!r} (it offers {names})")
        actions.doAction(names.index(action))

    def texts(self, node):
        return [child.name for child in self.descendants(node) if child.getRoleName() == "label" and child.name]


def answer_boxes(reader, application, answer, heard):
    """Presses answer (or OK) in every message box open now and waits until each has closed; heard collects
    each box's text. Returns whether there was a box."""
    boxes = reader.windows(application, "dialog") + reader.windows(application, "alert")
    for box in boxes:
        heard.append(" ".join(reader.texts(box)) or box.name)
        button = reader.find(box, "push button", answer)
        if button is None:
            button = reader.find(box, "push button", "OK")
        check(button is not None, f"the box {heard[-1]!r} has a button to answer it")
        reader.press(button, "Press")
        reader.wait_for(lambda: reader.gone(box) or None, "the box to close")
    return bool(boxes)


def read_main_window(reader, window):
    check(window.name == CAPTION, f"the main window is a window named {CAPTION!r}, not {window.name!r}")
    files = reader.find(window, "tree", "CSV Files")
    check(files is not None, "the file list is named 'CSV Files'")
    check(files.description == LIST_TIP, f"the file list describes itself by its tooltip: {files.description!r}")
    for name in BUTTONS:
        check(reader.find(window, "push button", name) is not None, f"a button named {name!r}")
    for name in OPTIONS:
        check(reader.find(window, "radio button", name) is not None, f"an option named {name!r}")
    bar = reader.find(window, "progress bar")
    check(bar is not None and bar.description == "Progress Bar", "the progress bar reads 'Progress Bar'")
    return files


def read_workbook(reader, application, first_row):
    def workbook_window():
        for window in reader.windows(application, "frame"):
            if window.name != CAPTION:
                return window
        return None

    window = reader.wait_for(workbook_window, "the workbook window")
    check(window.name != "", "the workbook window has a caption")
    grid = reader.find(window, "table")
    check(grid is not None, "the workbook window holds a grid")
    table = grid.queryTable()
    check(table.nRows > 0 and table.nColumns >= len(first_row), "the grid has the imported rows and columns")
    check(table.getColumnHeader(0).name == "A", "the first column is headed 'A'")
    check(table.getRowHeader(0).name == "1", "the first row is headed '1'")
    cells = [table.getAccessibleAt(0, column).name for column in range(len(first_row))]
    check(cells == first_row, f"the first row reads {first_row}, not {cells}")


def private_program(program, folder):
    """The program in a folder of its own, with the installed samples and one more that the test removes once
    it is listed, so that the import stops in an error box with that file's name on the progress bar."""
    target = os.path.join(folder, "program")
    os.mkdir(target)
    copy = os.path.join(target, os.path.basename(program))
    try:
        os.link(program, copy)
    except OSError:
        shutil.copy2(program, copy)
    samples = os.path.join(target, "Samples")
    shutil.copytree(os.path.join(os.path.dirname(program), "Samples"), samples)
    removed = os.path.join(samples, REMOVED_SAMPLE)
    with open(removed, "w", encoding="utf-8") as sample:
        sample.write("gone,before,its,turn\n")
    return copy, samples


def drive(reader, pid, samples_folder):
    application = reader.application(pid)
    window = reader.wait_for(lambda: next(iter(application), None), "the main window")
    check(window.getRoleName() == "frame", f"the main window is a window, not a {window.getRoleName()!r}")
    files = read_main_window(reader, window)
    bar = reader.find(window, "progress bar")

    heard = []
    reader.press(reader.find(window, "push button", "Load Sample/Example Files"), "Press")
    # Loading asks whether to open the samples folder: the answer is No.
    reader.wait_for(lambda: answer_boxes(reader, application, "No", heard), "the samples question")
    check(heard and heard[0], "the samples question is read with its text")
    samples = sorted(os.listdir(samples_folder), key=str.lower)
    reader.wait_for(lambda: files.queryTable().nRows == len(samples) or None, "the sample files in the list")
    os.remove(os.path.join(samples_folder, REMOVED_SAMPLE))

    reader.press(reader.find(window, "push button", "Start Importing"), "Press")
    # The run waits in the error box for the removed file: the bar then reads that file's name.
    reader.wait_for(lambda: reader.windows(application, "dialog") + reader.windows(application, "alert") or None,
                    "the error box for the removed file")
    shown = bar.description
    check(shown == "Processing: " + REMOVED_SAMPLE, f"the progress bar reads the file being imported: {shown!r}")
    answer_boxes(reader, application, "OK", heard)
    check(len(heard) == 2 and heard[1], f"the error box is read with its text: {heard}")

    def imported():
        answer_boxes(reader, application, "OK", heard)
        return any(w.name != CAPTION for w in reader.windows(application, "frame")) or None

    reader.wait_for(imported, "the import to end")
    check(len(heard) == 2, f"no other box than the removed file's: {heard}")

    with open(os.path.join(samples_folder, samples[0]), encoding="utf-8-sig", newline="") as source:
        first_row = next(csv.reader(source))
    read_workbook(reader, application, first_row)

    reader.pump(0.2)
    check(len(reader.descriptions) > len(samples), f"the bar announced each file and the end: {reader.descriptions}")
    check(bar.description == "Progress Bar", "the bar reads 'Progress Bar' again after the run")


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
        # pyatspi finds the accessibility bus through the session bus at import.
        os.environ.update(session.env)
        import pyatspi

        reader = ScreenReader(pyatspi)
        home = os.path.join(session.folder, "home")
        temp = os.path.join(session.folder, "temp")
        os.mkdir(home)
        os.mkdir(temp)
        env = dict(
            session.env,
            HOME=home,
            XDG_CONFIG_HOME=os.path.join(home, ".config"),
            TEMP=temp,
            TMPDIR=temp,
            QT_QPA_PLATFORM="xcb",
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            QT_ACCESSIBILITY="1",
        )
        copy, samples = private_program(program, session.folder)
        process = session.start([copy], env=env)
        try:
            drive(reader, process.pid, samples)
        except (Failed, OutOfTime) as failure:
            print("FAILED: " + str(failure), file=sys.stderr)
            return 1
        finally:
            pyatspi.Registry.deregisterEventListener(reader._heard, "object:property-change:accessible-description")
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
