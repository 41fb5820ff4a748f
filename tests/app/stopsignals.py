#!/usr/bin/python3
"""Sends SIGINT, SIGTERM and SIGHUP to the real programs: quillbrook-import in the middle of an import, and
the window at rest. Each must end by that signal, leave no temporary folder and write no workbook."""
import os
import signal
import subprocess
import sys
import tempfile
import time


def check(condition, message):
    if not condition:
        print("FAILED:", message)
        sys.exit(1)


def wait_for(predicate, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if predicate():
            return True
        time.sleep(0.002)
    return False


def catches_stop_signals(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    caught = int(line.split()[1], 16)
                    return all(caught & (1 << (number - 1)) for number in (signal.SIGINT, signal.SIGTERM,
                                                                          signal.SIGHUP))
    except OSError:
        pass
    return False


def stop_batch_mid_run(program, stop, one_sheet):
    with tempfile.TemporaryDirectory() as folder:
        temp = os.path.join(folder, "temp")
        data = os.path.join(folder, "data")
        os.makedirs(temp)
        os.makedirs(data)
        # Enough files that the run is still going when the signal comes.
        for number in range(400):
            with open(os.path.join(data, "f%03d.csv" % number), "wb") as out:
                out.write(b"id,name,value\r\n" + b"1,some text,2.5\r\n" * 2000)
        output = os.path.join(folder, "out.xlsx")
        mode = ["--one-sheet"] if one_sheet else ["--separate-sheets"]
        environment = dict(os.environ, TEMP=temp)
        process = subprocess.Popen([program] + mode + ["-o", output, data], env=environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        started = wait_for(lambda: os.listdir(temp), 60)
        process.send_signal(stop)
        _, errors = process.communicate(timeout=60)
        name = "%s %s" % (signal.Signals(stop).name, "one sheet" if one_sheet else "separate sheets")
        check(started, name + ": the run never made its temporary folder")
        check(process.returncode == -stop, "%s: exit status %s, errors %r" % (name, process.returncode, errors))
        check(os.listdir(temp) == [], name + ": left " + repr(os.listdir(temp)))
        check(not os.path.exists(output), name + ": a workbook was written")


def stop_window(program, stop):
    with tempfile.TemporaryDirectory() as folder:
        environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=folder, HOME=folder)
        process = subprocess.Popen([program], env=environment, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        # Once the program catches the three signals, a signal can only end it through its own handling.
        check(wait_for(lambda: catches_stop_signals(process.pid), 60), "the window never caught the signals")
        time.sleep(0.2)
        if process.poll() is not None:
            check(False, "the window ended by itself, status %s" % process.returncode)
        process.send_signal(stop)
        try:
            process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            process.kill()
            check(False, "the window outlived " + signal.Signals(stop).name)
        check(process.returncode == -stop,
              "window %s: exit status %s" % (signal.Signals(stop).name, process.returncode))


def main():
    batch, window = sys.argv[1], sys.argv[2]
    for stop in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        for one_sheet in (True, False):
            stop_batch_mid_run(batch, stop, one_sheet)
        stop_window(window, stop)
    print("ok")


if __name__ == "__main__":
    main()
