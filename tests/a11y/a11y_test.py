#!/usr/bin/python3
"""Reads the accessibility tree of the player, the editor and the launcher through AT-SPI, plays
the demo quest to an ending with key presses alone and follows the focus through room changes.
With VIRN_A11Y_SCREENSHOTS set to a folder, it leaves a screenshot of the player there.

Run under dbus-run-session: the script starts a virtual X server, the accessibility bus and the
two programs itself, and ends all of them whatever happens, within a bounded time.

Usage: a11y_test.py <virn> <Virnedit> <demo data.mdb> <virn-launcher>
"""
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

import pyatspi

TIME_LIMIT = 240  # seconds for the whole test
failures = []
started = []


def fail(text):
    failures.append(text)
    print("FAIL:", text, flush=True)


def start(args, **kwargs):
    process = subprocess.Popen(args, **kwargs)
    started.append(process)
    return process


def stop_all():
    for process in reversed(started):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def wait_for(what, check, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = check()
        if found:
            return found
        time.sleep(0.2)
    raise RuntimeError("timed out waiting for " + what)


server_log = tempfile.TemporaryFile()


def server_answers():
    return subprocess.run(["xdpyinfo"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0


def start_x_server():
    read_end, write_end = os.pipe()
    start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
           "tcp"], pass_fds=[write_end], stdout=server_log, stderr=server_log)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read_end)
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    wait_for("the X server to answer", server_answers)


def start_accessibility_bus():
    launcher = next((p for p in ("/usr/libexec/at-spi-bus-launcher",
                                 "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                     if os.path.exists(p)), None)
    if launcher is None:
        raise RuntimeError("at-spi-bus-launcher is missing (Debian package at-spi2-core)")
    start([launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
          stderr=subprocess.DEVNULL)
    time.sleep(1)


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def start_program(path, folder, app_name, extra_env=None):
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_ACCESSIBILITY="1", **(extra_env or {}))
    # A program that could not reach the X server ends at once: it is started once more after
    # the server has answered again, so that a stumble of the server does not count as ours.
    for attempt in (1, 2):
        process = start([path], cwd=folder, env=env)

        def appeared():
            if process.poll() is not None:
                return "ended"
            return application(app_name)

        app = wait_for(app_name + " in the accessibility tree", appeared)
        if app != "ended":
            return app, wait_for(app_name + "'s window", lambda: showing_frame(app))
        started.remove(process)
        print("%s ended with status %d before its window was shown (attempt %d)"
              % (app_name, process.returncode, attempt), flush=True)
        wait_for("the X server to answer", server_answers)
    raise RuntimeError(app_name + " could not be started")


def showing_frame(app):
    for i in range(app.childCount):
        frame = app.getChildAtIndex(i)
        if frame is not None and frame.getState().contains(pyatspi.STATE_SHOWING):
            return frame
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def check_names(frame, program):
    """Every control that can take the focus and is shown has a name."""
    checked = 0
    for node in walk(frame):
        state = node.getState()
        if state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING):
            checked += 1
            if not node.name.strip():
                fail("%s: a focusable %s has no name" % (program, node.getRoleName()))
    if checked == 0:
        fail(program + ": no focusable control found")


def named(frame, name, role=None):
    for node in walk(frame):
        if node.name == name and (role is None or node.getRole() == role):
            return node
    return None


def window_id(title_start):
    def find():
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_start],
                             capture_output=True, text=True).stdout.split()
        return out[0] if out else None
    return wait_for("window " + title_start, find)


def keys(*names):
    subprocess.run(["xdotool", "key", "--delay", "150"] + list(names), check=True)
    time.sleep(0.8)


def title(window):
    return subprocess.run(["xdotool", "getwindowname", window], capture_output=True,
                          text=True).stdout.strip()


def test_player(player, quest):
    folder = tempfile.mkdtemp(prefix="virn-a11y-")
    try:
        shutil.copy(quest, os.path.join(folder, "data.mdb"))
        app, frame = start_program(player, folder, "Virn")
        check_names(frame, "virn")
        for name in ("История", "Действие", "Идти"):
            if named(frame, name) is None:
                fail("virn: no control named " + name)

        group = named(frame, "Выберите действие:")
        if group is None:
            fail("virn: the choices' frame is missing")
        else:
            choices = [group.getChildAtIndex(i) for i in range(group.childCount)]
            tops = [c.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).y for c in choices
                    if c.getState().contains(pyatspi.STATE_SHOWING)]
            if len(tops) != 3 or tops != sorted(tops):
                fail("virn: the choices are not listed top to bottom: %s" % tops)

        window = window_id("^Virn 1")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        time.sleep(0.5)
        # Choice 1 has the focus: Space picks it, Tab reaches Go, Enter presses it.
        keys("space", "Tab", "Return")
        if not title(window).endswith("Крыльцо"):
            fail("virn: Enter on Go did not lead to the porch: " + title(window))
        # Back from Go to the choices, the second (look in the window), then Enter in the
        # action box.
        keys("shift+Tab", "Down", "Tab", "Tab", "Return")
        keys("Return")  # lift the mat: a message box
        keys("Return")  # its OK
        keys("Return")  # talk to the old man
        keys("Return")  # stay till morning: the end
        if not title(window).endswith("(end)"):
            fail("virn: the game did not end: " + title(window))
        check_names(showing_frame(app) or frame, "virn at the end")
    finally:
        stop_all_but_bus()
        shutil.rmtree(folder, ignore_errors=True)


def focused(frame):
    for node in walk(frame):
        if node.getState().contains(pyatspi.STATE_FOCUSED):
            return node
    return None


def choice_state(frame):
    """The focused control's name and the checked choice's, as assistive tools see them."""
    group = named(frame, "Выберите действие:")
    checked = None
    if group is not None:
        for i in range(group.childCount):
            node = group.getChildAtIndex(i)
            if node is not None and node.getState().contains(pyatspi.STATE_CHECKED):
                checked = node.name
    node = focused(frame)
    return (node.name if node is not None else None), checked


def activate(window):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    time.sleep(0.3)


def test_player_room_changes(player, quest):
    """After every room change the focus is on the checked choice, the one Enter plays, and
    Tab comes round to it: the way a new player went through the demo quest."""
    folder = tempfile.mkdtemp(prefix="virn-a11y-")
    try:
        shutil.copy(quest, os.path.join(folder, "data.mdb"))
        app, frame = start_program(player, folder, "Virn")
        window = window_id("^Virn 1")
        activate(window)
        keys("space", "Return")  # Подойти к дому: the porch
        keys("Down", "Return")  # Заглянуть в окно: the window
        keys("Return")  # Поднять коврик: a message box
        keys("Return")  # its OK: the house
        # A bare X server gives nothing the focus once a message box has gone; a window manager
        # gives it back to the main window, as here.
        activate(window)
        if not title(window).endswith("В доме"):
            fail("virn: the house was not reached: " + title(window))
            return
        rooms = [(("Down", "Down", "Return"), "Ночная дорога", "Подойти к дому"),  # Уйти на дорогу
                 (("Return",), "Крыльцо", "Постучать"),
                 (("Return", "Return"), "У двери", "Крикнуть «Есть кто-нибудь?»")]  # and OK
        for presses, room, first in rooms:
            keys(*presses)
            activate(window)
            if not title(window).endswith(room):
                fail("virn: %s was not reached: %s" % (room, title(window)))
                return
            state = choice_state(frame)
            if state != (first, first):
                fail("virn: in %s the focus and the checked choice are %s, not both %s"
                     % (room, state, first))
            keys("Tab", "Tab", "Tab", "Tab")  # Go, the action box, the story, the choice
            if choice_state(frame) != (first, first):
                fail("virn: in %s Tab did not come round to the choice: %s"
                     % (room, choice_state(frame)))
        keys("Down")
        if choice_state(frame) != ("Отойти от двери", "Отойти от двери"):
            fail("virn: Down did not reach the second choice: %s" % (choice_state(frame),))
        shots = os.environ.get("VIRN_A11Y_SCREENSHOTS")
        if shots and shutil.which("import"):
            subprocess.run(["import", "-window", window,
                            os.path.join(shots, "player-room-changes.png")], check=False)
    finally:
        stop_all_but_bus()
        shutil.rmtree(folder, ignore_errors=True)


def test_editor(editor, quest):
    folder = tempfile.mkdtemp(prefix="virn-a11y-")
    try:
        shutil.copy(quest, os.path.join(folder, "data.mdb"))
        app, frame = start_program(editor, folder, "Virnedit")
        check_names(frame, "Virnedit")
        for name in ("Заголовок", "Вопрос1", "Действие1", "Вопрос2", "Действие2", "Вопрос3",
                     "Действие3", "Вопрос4", "Действие4", "Вещь", "Действие вещь", "История"):
            node = named(frame, name, pyatspi.ROLE_TEXT)
            if node is None:
                fail("Virnedit: no text box named " + name)
        for name in ("Первая запись", "Предыдущая запись", "Следующая запись",
                     "Последняя запись"):
            if named(frame, name, pyatspi.ROLE_PUSH_BUTTON) is None:
                fail("Virnedit: no bar button named " + name)

        window = window_id("^virn Level Editor$")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        time.sleep(0.5)
        with sqlite3.connect("file:%s?mode=ro" % quest, uri=True) as db:
            rooms = db.execute("SELECT count(*) FROM virn").fetchone()[0]
        # The bar's four buttons by their keys, from the focused first box.
        steps = [("ctrl+End", rooms), ("ctrl+Prior", rooms - 1), ("ctrl+Home", 1),
                 ("ctrl+Next", 2)]
        for key, number in steps:
            expected = "Record: %d" % number
            keys(key)
            if named(frame, expected) is None:
                shown = [n.name for n in walk(frame) if n.name.startswith("Record:")]
                fail("Virnedit: %s did not show %s but %s" % (key, expected, shown))
    finally:
        stop_all_but_bus()
        shutil.rmtree(folder, ignore_errors=True)


def shown_window(app, name):
    """The shown window of `app` captioned `name`, waited for."""
    def find():
        for i in range(app.childCount):
            frame = app.getChildAtIndex(i)
            if (frame is not None and frame.name == name
                    and frame.getState().contains(pyatspi.STATE_SHOWING)):
                return frame
        return None
    return wait_for("the window " + name, find, seconds=10)


def test_launcher(launcher, quest):
    """The library's controls, its help and its About window all named."""
    home = tempfile.mkdtemp(prefix="virn-a11y-")
    try:
        installed = os.path.join(home, "installed", "demo")
        os.makedirs(installed)
        shutil.copy(quest, os.path.join(installed, "data.mdb"))
        env = {"HOME": home, "XDG_DATA_HOME": os.path.join(home, "data"),
               "VIRN_INSTALLED_QUESTS": os.path.dirname(installed)}
        app, frame = start_program(launcher, home, "Virn", env)
        check_names(frame, "virn-launcher")
        if named(frame, "Квесты") is None:
            fail("virn-launcher: the quest list is not named")
        for name in ("Играть", "Редактировать", "Новый квест…", "Открыть…", "Переименовать…",
                     "Удалить", "Справка", "О программе…", "Закрыть"):
            if named(frame, name, pyatspi.ROLE_PUSH_BUTTON) is None:
                fail("virn-launcher: no button named " + name)

        window = window_id("^Квесты Virn$")
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        time.sleep(0.5)
        keys("F1")
        check_names(shown_window(app, "Virn"), "virn-launcher's help")
        keys("Return")
        keys("shift+Tab", "shift+Tab", "space")  # from the list back to About
        check_names(shown_window(app, "О программе «Квесты Virn»"), "virn-launcher's About")
        keys("Return")
    finally:
        stop_all_but_bus()
        shutil.rmtree(home, ignore_errors=True)


def stop_all_but_bus():
    # The programs are the processes started after the server and the bus.
    while len(started) > 2:
        process = started.pop()
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    player, editor, quest, launcher = sys.argv[1:]
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        print("run me under dbus-run-session")
        return 2
    signal.signal(signal.SIGALRM, lambda *_: (_ for _ in ()).throw(TimeoutError("time limit")))
    signal.alarm(TIME_LIMIT)
    try:
        start_x_server()
        start_accessibility_bus()
        test_player(player, quest)
        test_player_room_changes(player, quest)
        test_editor(editor, quest)
        test_launcher(launcher, quest)
    except Exception as error:  # noqa: BLE001 - any failure fails the test, after cleaning up
        fail("%s: %s" % (type(error).__name__, error))
    finally:
        signal.alarm(0)
        stop_all()
    if failures:
        server_log.seek(0)
        print("The X server said:\n" + server_log.read().decode(errors="replace"), flush=True)
    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
