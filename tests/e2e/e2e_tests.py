#!/usr/bin/python3
"""End-to-end journeys of vantorel.exe under Wine, each on a copy of the program in a folder of its own.
Usage: e2e_tests.py BUILD_DIR [unittest options]"""
import csv
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

import harness
from harness import is_main, read, wait_for, write

BUILD = ARTIFACTS = SESSION = KEYS = None
DEPLOY = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "deploy")
LIST = b"-939524086\r\n33554559\r\n"  # lists 127.0.0.2
HKCU_KEY = r"HKEY_CURRENT_USER\SOFTWARE\Vantorel"
HKLM_KEY = r"HKEY_LOCAL_MACHINE\SOFTWARE\Vantorel"
DESKTOP_KEY = r"HKEY_CURRENT_USER\Control Panel\Desktop"
WM_CLOSE, WM_SYSCOMMAND, SC_MINIMIZE, BM_CLICK, WM_SYSCHAR = 0x10, 0x112, 0xF020, 0xF5, 0x106
WM_TRAY, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONUP = 0x8001, 0x202, 0x203, 0x205  # the tray icon: WM_APP + 1
WM_KEYDOWN, WM_CHAR, VK_DOWN, VK_RETURN = 0x100, 0x102, 0x28, 0x0D


def scripted():
    """The scriptable loopback server (tests/servers/http_test_server.py) started by the CTest fixture."""
    with open(os.environ["VANTOREL_HTTP_PORT_FILE"]) as f:
        return "http://127.0.0.1:" + f.read().strip()


def scripted_requests():
    """The paths the scriptable server has been asked for, in order, each as it arrived."""
    try:
        with open(os.path.join(os.path.dirname(os.environ["VANTOREL_HTTP_PORT_FILE"]), "requests.log")) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def windows_path(*parts):
    """A path of this machine as Wine's programs see it (drive Z:)."""
    return "Z:" + os.path.join(*parts).replace("/", "\\")


def serve(files, key="test"):
    """Puts a release on the scripted server (name: content), signed with `key` by deploy/sign-release."""
    vt = os.path.join(os.path.dirname(os.environ["VANTOREL_HTTP_PORT_FILE"]), "vt")
    shutil.rmtree(vt, ignore_errors=True)
    os.makedirs(vt)
    for name, content in files.items():
        write(os.path.join(vt, name), content)
    subprocess.run([os.path.join(DEPLOY, "sign-release"), os.path.join(KEYS, key + ".pem"), os.path.dirname(vt)],
                   check=True, capture_output=True)
    return vt


def setUpModule():
    global SESSION, KEYS
    KEYS = tempfile.mkdtemp(prefix="e2e-keys-", dir=BUILD)
    for name in ("test", "other"):  # made now, never kept
        subprocess.run([os.path.join(DEPLOY, "make-update-key"), os.path.join(KEYS, name)], check=True,
                       capture_output=True)
    SESSION = harness.Session(BUILD)


def tearDownModule():
    if SESSION is not None:
        SESSION.close()
    shutil.rmtree(KEYS, ignore_errors=True)


class Journeys(unittest.TestCase):
    def setUp(self):
        SESSION.reg("delete", HKCU_KEY)
        SESSION.reg("delete", HKLM_KEY)
        self.folder = tempfile.mkdtemp(prefix="vantorel-e2e-", dir=BUILD)
        self.exe = os.path.join(self.folder, "vantorel.exe")
        shutil.copy(os.path.join(BUILD, "vantorel.exe"), self.exe)
        self.definitions(b"-939524086\r\n67305985")
        shutil.copy(os.path.join(KEYS, "test.pub"), os.path.join(self.folder, "update.pub"))
        self.release = {"defver": b"99\n", "sw2.def": LIST, "mainver": b"0\n", "VTSetup.exe": b"MZ setup"}
        serve(self.release)

    def tearDown(self):
        SESSION.close_program()
        shutil.rmtree(self.folder, ignore_errors=True)

    def definitions(self, content):
        path = os.path.join(self.folder, "sw2.def")
        if content is None:
            os.remove(path)
        else:
            write(path, content)

    def start(self, started=True):
        SESSION.start(self.exe)
        if started:
            self.assertTrue(wait_for(lambda: "Started" in SESSION.said(), 60), SESSION.said())

    def main_window(self, visible=True, timeout=10):
        return SESSION.find(lambda w: is_main(w) and w.visible == visible, timeout)

    def control(self, window, predicate):
        return next((c for c in SESSION.windows(window) if predicate(c)), None)

    def switch(self, window):
        return self.control(window, lambda c: c.cls == "KirelXPButton")

    def connect(self, *hosts):
        """Opens (host, count) loopback connections to listeners of our own, closed after the test; answers
        the listeners' ports."""
        sockets, ports = [], []
        for host, n in hosts:
            listener = socket.socket()
            listener.bind((host, 0))
            listener.listen(n + 8)
            ports.append(listener.getsockname()[1])
            sockets += [listener] + [socket.create_connection(listener.getsockname()) for _ in range(n)]
        self.addCleanup(lambda: [s.close() for s in sockets])
        return ports

    def open_updates(self, check=True):
        """Opens the updates window with "&Updates" and starts the check: (main window, updates window)."""
        main = self.main_window()
        SESSION.post(self.control(main, lambda c: c.caption == "&Updates"), BM_CLICK)
        updates = SESSION.find(lambda w: w.cls == "VantorelOptions" and w.visible, timeout=10)
        if check:
            SESSION.post(self.control(updates, lambda c: c.caption == "&Check for Updates"), BM_CLICK)
        return main, updates

    def answer_boxes(self, count, answer=1):
        """Answers `count` message boxes, each with the command `answer` (IDOK): their texts."""
        texts = []
        while len(texts) < count:
            box = SESSION.find(lambda w: w.cls == "#32770" and w.visible, timeout=60)
            if box is None:
                break
            texts.append(" ".join(c.caption for c in SESSION.windows(box) if c.cls.lower() == "static" and c.caption))
            SESSION.post(box, 0x111, answer)  # WM_COMMAND
            wait_for(lambda: all(w.hwnd != box.hwnd for w in SESSION.windows()))
        return texts

    def assert_installed_untouched(self):
        """The installed list as installed, and no .part, defver or setup beside it."""
        self.assertEqual(read(os.path.join(self.folder, "sw2.def")), b"-939524086\r\n67305985")
        self.assertEqual(sorted(os.listdir(self.folder)), ["sw2.def", "update.pub", "vantorel.exe"])

    def ended(self):
        """The program has gone: it said it unloaded and its window no longer exists."""
        return wait_for(lambda: "Unloaded" in SESSION.said() and not any(map(is_main, SESSION.windows())), 20)

    def test_first_start_then_two_clicks_on_the_switch_a_second_start_between_then_exit(self):
        self.start()
        window = self.main_window()
        self.assertIsNotNone(window, "the window is shown on a first start")
        self.assertEqual(window.caption, "Vantorel -  0 attempts intercepted")
        self.assertEqual(self.switch(window).caption, "OFF")
        self.assertEqual(SESSION.reg_query(HKCU_KEY, "State"), "0")
        captions = sorted(c.caption for c in SESSION.windows(window) if c.cls.lower() == "button")
        self.assertEqual(captions, sorted(["&Tray", "&Exit", "&Help", "&Updates", "&Options"]))
        time.sleep(1.2)
        SESSION.screenshot(os.path.join(ARTIFACTS, "main-window-off.png"))

        switch = self.switch(window)
        SESSION.click(*switch.centre())
        self.assertTrue(wait_for(lambda: SESSION.reg_query(HKCU_KEY, "State") == "1"), "one click switches on")
        self.assertEqual(self.switch(window).caption, "ON")
        self.assertTrue(wait_for(lambda: "Light: padlock" in SESSION.said()), "a status tick puts the padlock up")
        SESSION.xdotool("mousemove", switch.rect[2] + 200, switch.rect[3] + 100)  # no hover look on the shot
        time.sleep(0.5)
        SESSION.screenshot(os.path.join(ARTIFACTS, "main-window-on.png"))
        self.assertEqual(harness.run(["wine", self.exe], SESSION.env), (0, ""), "a second start ends at once, silent")
        self.assertEqual(len([w for w in SESSION.windows() if is_main(w)]), 1, "no second window")
        self.assertEqual(SESSION.reg_query(HKCU_KEY, "State"), "1", "and no setting rewritten")

        SESSION.click(*switch.centre())
        self.assertTrue(wait_for(lambda: SESSION.reg_query(HKCU_KEY, "State") == "0"), "a second click switches off")
        self.assertEqual(self.switch(window).caption, "OFF")
        self.assertEqual(SESSION.said().count("Guard "), 2, SESSION.said())
        SESSION.click(*self.control(window, lambda c: c.caption == "&Exit").centre())
        self.assertTrue(self.ended(), "\"&Exit\" ends the program")

    def test_missing_definitions_are_reported_and_the_program_carries_on(self):
        self.definitions(None)
        self.start(started=False)
        for expected in ("Reading definitions, installation corrupted re-install at ", "still missing"):
            box = SESSION.find(lambda w: w.caption == "Definitions Error" and w.visible)
            self.assertIsNotNone(box, expected)
            texts = [c.caption for c in SESSION.windows(box)]
            self.assertTrue(any(expected in t for t in texts), texts)
            SESSION.click(*self.control(box, lambda c: c.caption == "OK").centre())
            self.assertIsNone(SESSION.program.poll(), "the program does not end silently")
            if expected.startswith("Reading"):  # then the updates window, closed with the file still missing
                updates = SESSION.find(lambda w: w.caption == "Updates" and w.visible)
                self.assertIsNotNone(updates, "the updates window opens")
                SESSION.post(updates, WM_CLOSE)
        self.assertIsNotNone(self.main_window(), "start-up runs to its end")
        self.assertIn("with 0 definitions", SESSION.said())

    def test_a_listed_loopback_connection_is_counted_and_the_keyboard_kept_while_the_options_window_comes_and_goes(self):
        # 127.0.0.2 is listed; Wine's SetTcpEntry closes nothing, so every sweep counts it again. 2,500
        # more connections make a sweep longer than a tick: the options window nearly always opens and
        # closes during one, and the keys that open and close it are taken by the sweep's yield.
        self.definitions(b"-939524086\r\n33554559")
        SESSION.reg_add(HKCU_KEY, "State", "1")
        history = os.path.join(SESSION.prefix, "drive_c", "ProgramData", "Vantorel", "history.csv")
        if os.path.exists(history):
            os.remove(history)
        port = self.connect(("127.0.0.2", 1), ("127.0.0.1", 2500))[0]
        self.start()
        window = self.main_window()
        self.assertEqual(self.switch(window).caption, "ON")

        def count():
            w = SESSION.find(is_main, timeout=5)
            return int(w.caption.split()[2]) if w is not None else 0

        def options_windows():
            return [w for w in SESSION.windows() if w.cls == "VantorelOptions"]

        first = wait_for(count, 30)
        self.assertGreater(first, 0, "the connection is counted")
        self.assertTrue(wait_for(lambda: count() > first, 20), "and counted again by later sweeps")
        self.assertGreater(int(SESSION.reg_query(HKCU_KEY, "Attempts")), 0)
        # Each interception is a line of the history; Wine names no owner (pid 0), so no program.
        with open(history, newline="", encoding="utf-8") as f:
            lines = list(csv.reader(f))
        self.assertEqual(",".join(lines[0]), "time,local address,local port,remote address,remote port,process id,"
                         "program,list")
        self.assertGreater(len(lines), 1)
        for line in lines[1:]:
            self.assertRegex(line[0], r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$")
            self.assertEqual((line[1], line[3:]), ("127.0.0.1", ["127.0.0.2", str(port), "0", "unknown", "sw2.def"]))
        self.assertNotIn("History:", SESSION.said())
        button = self.control(window, lambda c: c.caption == "&Options")
        for opening, closing in (("mouse", "WM_CLOSE"), ("mouse", "&Close"), ("alt+o", "Escape"), ("alt+o", "alt+c"),
                                 ("alt+o", "&Close"), ("alt+o", "title bar"), ("alt+o", "Escape")):
            step = "opened by %s, closed by %s" % (opening, closing)
            if opening == "mouse":
                SESSION.click(*button.centre())
            else:
                SESSION.xdotool("key", opening)
            options = SESSION.find(lambda w: w.caption == "Options" and w.visible, timeout=10)
            self.assertIsNotNone(options, step)
            # An access key that reached the main window before the options window disabled it.
            SESSION.post(button, WM_SYSCHAR, ord("o"))
            before = count()
            self.assertTrue(wait_for(lambda: count() > before + 1, 15), step + ": sweeps go on while it is open")
            self.assertEqual(len(options_windows()), 1, step + ": one options window")
            if closing == "WM_CLOSE":
                SESSION.post(options, WM_CLOSE)
            elif closing == "&Close":
                SESSION.click(*self.control(options, lambda c: c.caption == closing).centre())
            elif closing == "title bar":
                SESSION.click(options.rect[2] - 12, options.rect[1] + 12)
            else:
                SESSION.xdotool("key", closing)
            self.assertTrue(wait_for(lambda: not options_windows(), 10), step)
            # The keyboard goes to the foreground window: the main window again, not another program's.
            foreground, active = SESSION.probe("keyboard", window.hwnd).split()[:2]
            self.assertEqual((int(foreground), int(active)), (window.hwnd, window.hwnd), step)
        examined = re.findall(r"the last sweep examined (\d+) rows", SESSION.said())
        self.assertGreater(int(examined[-1]), 2500, "every sweep looked at the many connections")

    def test_range_lists_and_the_allow_list_take_effect_while_the_program_runs(self):
        """No lists folder at first; a CIDR list dropped into it, then an allow-list beside the program, each
        in force within a few seconds, without a restart."""
        SESSION.reg_add(HKCU_KEY, "State", "1")
        history = os.path.join(SESSION.prefix, "drive_c", "ProgramData", "Vantorel", "history.csv")
        if os.path.exists(history):
            os.remove(history)
        self.connect(("127.0.0.2", 1))
        self.start()

        def attempts():
            w = SESSION.find(is_main, timeout=5)
            return int(w.caption.split()[2]) if w is not None else -1

        def sweeps():
            return SESSION.said().count("Swept the connection table")

        self.assertTrue(wait_for(lambda: sweeps() >= 2, 30), SESSION.said())
        self.assertIn("Lists in force: 0 ranges, 0 addresses\n", SESSION.said())
        self.assertEqual(attempts(), 0, "127.0.0.2 is on no list")

        os.mkdir(os.path.join(self.folder, "lists"))
        write(os.path.join(self.folder, "lists", "loopback.txt"), b"# test\r\n127.0.0.2/32 ; the peer\r\nnot an address\r\n")
        self.assertTrue(wait_for(lambda: "Lists: loopback.txt: 1 range, 1 line not understood\n"
                                         "Lists in force: 1 range, 1 address\n" in SESSION.said(), 15), SESSION.said())
        self.assertTrue(wait_for(lambda: attempts() > 0, 15), "counted from the list, no restart")

        write(os.path.join(self.folder, "allow.txt"), b"127.0.0.2\n")
        self.assertTrue(wait_for(lambda: "Lists: allow.txt: 1 range, 0 lines not understood\n"
                                         "Lists in force: 0 ranges, 0 addresses\n" in SESSION.said(), 15), SESSION.said())
        counted, swept = attempts(), sweeps()
        self.assertTrue(wait_for(lambda: sweeps() > swept + 2, 15))
        self.assertEqual(attempts(), counted, "allowed: no longer counted")
        with open(history, newline="", encoding="utf-8") as f:
            lists = {line[7] for line in list(csv.reader(f))[1:]}
        self.assertEqual(lists, {"loopback.txt"}, "a CIDR line has no label")

    def test_a_subscription_added_in_the_lists_view_takes_effect_without_a_restart(self):
        """A p2p list of 127.0.0.2 on the loopback server, subscribed to by its address typed into the Lists view
        (reached by the tray menu) and "&Add URL": an http address, so the warning comes first and is answered
        Yes; the list is fetched, shown and in force at once, and the connection to 127.0.0.2 is counted."""
        SESSION.reg_add(HKCU_KEY, "State", "1")
        vt = os.path.join(os.path.dirname(os.environ["VANTOREL_HTTP_PORT_FILE"]), "vt")
        write(os.path.join(vt, "loopback.p2p"), b"Loopback peer:127.0.0.2-127.0.0.2\r\n")
        url = scripted() + "/vt/loopback.p2p"
        self.connect(("127.0.0.2", 1))
        self.start()
        window = self.main_window()

        def attempts():
            w = SESSION.find(is_main, timeout=5)
            return int(w.caption.split()[2]) if w is not None else -1

        self.assertTrue(wait_for(lambda: SESSION.said().count("Swept the connection table") >= 2, 30))
        self.assertEqual(attempts(), 0, "127.0.0.2 is on no list yet")
        SESSION.post(window, WM_TRAY, 1, WM_RBUTTONUP)
        self.assertIsNotNone(SESSION.find(lambda w: w.cls == "#32768" and w.visible))

        def lists_view():
            return SESSION.find(lambda w: w.caption == "Lists" and w.cls == "VantorelOptions" and w.visible, timeout=3)

        view = None
        for _ in range(3):  # "&Lists…" by its access key; Wine's menu loop may miss a key posted as it starts
            SESSION.post(window, WM_CHAR, ord("l"))
            view = lists_view()
            if view is not None:
                break
        self.assertIsNotNone(view, SESSION.said())
        controls = SESSION.windows(view)
        self.assertIn("0 ranges, 0 addresses in force", [c.caption for c in controls])
        self.assertTrue(any(c.caption.startswith("These lists are not signed by Vantorel") for c in controls))
        box = self.control(view, lambda c: c.cls == "Edit")
        SESSION.click(*box.centre())
        SESSION.xdotool("type", "--delay", "30", url)
        SESSION.post(self.control(view, lambda c: c.caption == "&Add URL"), BM_CLICK)
        warning = self.answer_boxes(1, answer=6)  # IDYES
        self.assertTrue(warning and "not encrypted" in warning[0], warning)
        self.assertTrue(wait_for(lambda: "List loopback.p2p updated from %s: 1 range\n" % url in SESSION.said(), 20),
                        SESSION.said())
        self.assertTrue(wait_for(lambda: attempts() > 0, 15), "counted from the new list, no restart")
        self.assertEqual(read(os.path.join(self.folder, "lists", "loopback.p2p")), b"Loopback peer:127.0.0.2-127.0.0.2\r\n")
        self.assertEqual(SESSION.reg_query(HKLM_KEY + r"\Lists\loopback.p2p", "Source"), url)
        rows = [c for c in SESSION.windows(view) if c.cls == "SysListView32"]
        cells = SESSION.probe("cells", rows[0].hwnd, 0, 6).strip("\r\n").split("\t")
        self.assertEqual(cells[:4], ["loopback.p2p", url, "1", "1"])
        self.assertRegex(cells[4], r"^\d{4}-\d\d-\d\d \d\d:\d\d UTC$")
        self.assertEqual(cells[5], "In force (p2p); Updated: 1 range")
        self.assertTrue(wait_for(lambda: "1 range, 1 address in force" in [c.caption for c in SESSION.windows(view)]))
        time.sleep(0.5)
        SESSION.screenshot(os.path.join(ARTIFACTS, "lists-view.png"))
        SESSION.post(view, WM_CLOSE)
        self.assertTrue(wait_for(lambda: not any(w.cls == "VantorelOptions" for w in SESSION.windows()), 10))

    def test_hidden_in_the_tray_by_setting_by_minimising_and_by_alt_t_and_back_by_the_icon(self):
        SESSION.reg_add(HKLM_KEY, "Tray", "1")
        self.start()
        hidden = self.main_window(visible=False)
        self.assertIsNotNone(hidden, "\"Tray\" = \"1\" starts hidden")
        self.assertIsNone(self.main_window(timeout=2))
        SESSION.post(hidden, WM_CLOSE)
        self.assertTrue(self.ended(), "closing the window ends the program")

        SESSION.reg("delete", HKLM_KEY)
        for hide in ("minimise", "alt+t"):
            self.start()
            window = self.main_window()
            if hide == "minimise":
                SESSION.post(window, WM_SYSCOMMAND, SC_MINIMIZE)
            else:
                SESSION.click(window.rect[0] + 100, window.rect[1] + 10)  # activate it by its title bar
                time.sleep(0.5)
                SESSION.xdotool("key", "alt+t")  # presses "&Tray"
            hidden = self.main_window(visible=False)
            self.assertIsNotNone(hidden, hide)
            SESSION.post(hidden, WM_TRAY, 1, WM_LBUTTONDBLCLK if hide == "minimise" else WM_LBUTTONUP)
            back = self.main_window()
            self.assertEqual((back.size(), back.topmost), (window.size(), False), "a click on the icon brings it back")
            SESSION.close_program()

    def test_the_tray_menu_opens_the_history_window_on_the_log_newest_first(self):
        log = os.path.join(SESSION.prefix, "drive_c", "ProgramData", "Vantorel")
        os.makedirs(log, exist_ok=True)
        self.addCleanup(shutil.rmtree, log, True)
        write(os.path.join(log, "history.csv"), b"time,local address,local port,remote address,remote port,"
              b"process id,program,list\r\n2026-12-07T10:00:00Z,10.0.0.2,50000,192.0.2.1,80,4,C:\\a.exe,sw2.def\r\n"
              b"2026-12-07T10:00:01Z,10.0.0.2,50001,192.0.2.9,443,8,\"C:\\b, c.exe\",sw2.def\r\n")
        self.start()
        window = self.main_window()
        SESSION.post(window, WM_TRAY, 1, WM_RBUTTONUP)
        self.assertIsNotNone(SESSION.find(lambda w: w.cls == "#32768" and w.visible), "a right click opens the menu")
        for key in (VK_DOWN,) * 3 + (VK_RETURN,):  # the third item: History…
            SESSION.post(window, WM_KEYDOWN, key, 0)
        history = SESSION.find(lambda w: w.caption == "Vantorel - History" and w.visible)
        self.assertIsNotNone(history, SESSION.said())
        views = [c for c in SESSION.windows(history) if c.cls == "SysListView32"]
        self.assertEqual(len(views), 1)
        self.assertEqual(SESSION.probe("cells", views[0].hwnd, 0, 8).strip("\r\n"),
                         "2026-12-07T10:00:01Z\t10.0.0.2\t50001\t192.0.2.9\t443\t8\tC:\\b, c.exe\tsw2.def")
        time.sleep(0.5)
        SESSION.screenshot(os.path.join(ARTIFACTS, "history-window.png"))
        SESSION.close_program()

    def test_help_is_opened_by_the_desktops_shell_never_by_the_program_itself(self):
        """A stand-in browser (vtprobe record) takes web addresses in the prefix: it notes the address and the
        program that started it. Wine runs everything as administrator, so which rights the browser got cannot be
        seen here; only who started it."""
        opened = os.path.join(self.folder, "opened.txt")
        key = r"HKEY_LOCAL_MACHINE\Software\Classes\http\shell\open\command"
        browser = SESSION.reg_query(key, "(Default)")
        self.addCleanup(SESSION.reg, "add", key, "/ve", "/d", browser or "")
        SESSION.reg("add", key, "/ve", "/d", '"%s" record "%s" "%%1"' % (windows_path(BUILD, "vtprobe.exe"),
                                                                       windows_path(opened)))
        SESSION.reg_add(HKLM_KEY, "Server", "http://127.0.0.1:9")
        self.start()
        SESSION.post(self.control(self.main_window(), lambda c: c.caption == "&Help"), BM_CLICK)
        self.assertTrue(wait_for(lambda: os.path.exists(opened), 20), SESSION.said())
        self.assertIn("Open: http://127.0.0.1:9/vt/help.php\n", SESSION.said(), "the shell took it")
        with open(opened) as f:
            self.assertEqual(f.read().split("\n")[:2], ["http://127.0.0.1:9/vt/help.php", "explorer.exe"])

    def test_closing_during_a_stalled_update_takes_effect_within_a_second(self):
        """Under Wine each top-level window destroyed and the tray icon's removal cost about 2 s (its shell
        does not answer): the first run, with no check started, gives the time the same steps take."""
        idle = None
        for server, leave in ((None, "close"), ("/do/noanswer/defver", "close"), ("/do/noanswer/sw2.def", "close"),
                              ("/do/trickle/sw2.def", "&Close"), ("/do/endless/sw2.def", "main")):
            SESSION.reg_add(HKLM_KEY, "Server", scripted() + (server or ""))
            self.start()
            asked = len(scripted_requests())
            main, updates = self.open_updates(check=server is not None)
            if server:  # the misbehaving request has reached the server: the check is stalled in it
                stalled = server + "/vt/" + server.rsplit("/", 1)[1]
                self.assertTrue(wait_for(lambda: stalled in scripted_requests()[asked:], 10), scripted_requests())
            time.sleep(0.5)  # and a moment in it
            self.assertFalse(SESSION.find(is_main).enabled, "the options window is modal")
            left = time.time()
            if leave == "&Close":
                SESSION.post(self.control(updates, lambda c: c.caption == leave), BM_CLICK)
            else:
                SESSION.post(main if leave == "main" else updates, WM_CLOSE)
            if leave != "main":
                self.assertTrue(wait_for(lambda: SESSION.find(is_main).enabled, 10), "the main window answers again")
                SESSION.post(self.control(main, lambda c: c.caption == "&Exit"), BM_CLICK)
            self.assertTrue(self.ended(), (server, leave))
            idle = idle or time.time() - left
            self.assertLess(time.time() - left, idle + 1, (server, leave))
            self.assert_installed_untouched()
            SESSION.close_program()

    def test_a_new_signed_release_is_installed_its_list_in_force_at_once_and_its_setup_offered(self):
        """The server's sw2.def lists 127.0.0.2 (key 33554559), the installed one does not; a newer program
        is offered, and the user answers that it is not to be run now."""
        self.release.update({"mainver": b"99.10\n", "VTSetup.exe": b"MZ the new setup program"})
        vt = serve(self.release)
        SESSION.reg_add(HKCU_KEY, "State", "1")
        SESSION.reg_add(HKLM_KEY, "Server", scripted())
        self.connect(("127.0.0.2", 1))
        self.start()
        self.assertTrue(wait_for(lambda: "Swept the connection table" in SESSION.said(), 30))
        self.assertNotRegex(SESSION.said(), "Caption: Vantorel - [1-9]", "nothing listed yet")
        main, updates = self.open_updates()
        updated = "Definitions updated: 2 definitions from .* in use"
        self.assertTrue(wait_for(lambda: re.search(updated, SESSION.said())), SESSION.said())
        setup = os.path.join(self.folder, "VTSetup.exe")
        boxes = self.answer_boxes(1, answer=7)  # IDNO
        boxes += self.answer_boxes(1)
        self.assertEqual(boxes, ["Vantorel 99.10 has been downloaded and verified. Run its setup program now?  "
                                 "The setup closes Vantorel and starts it again when it is done.",
                                 "The setup program is saved as Z:" + setup.replace("/", "\\") +
                                 ". Run it when you are ready."])
        for name in ("sw2.def", "defver", "VTSetup.exe"):  # defver: the bytes verified, not fetched again
            self.assertEqual(read(os.path.join(self.folder, name)), read(os.path.join(vt, name)), name)
        SESSION.post(updates, WM_CLOSE)
        self.assertTrue(wait_for(lambda: re.search("Caption: Vantorel - [1-9][0-9]* attempts", SESSION.said()), 30),
                        "the guard sweeps with the new list without a restart\n" + SESSION.said())

    def test_a_release_not_wholly_signed_by_a_trusted_key_is_refused_and_nothing_installed_changes(self):
        """Each check also meets a server error for mainver (500): an error, not "No Updates"."""
        SESSION.reg_add(HKLM_KEY, "Server", scripted() + "/do/status,500/mainver")
        self.start()
        main, updates = self.open_updates(check=False)
        vt = os.path.join(os.path.dirname(os.environ["VANTOREL_HTTP_PORT_FILE"]), "vt")

        def change(name, old, new):
            write(os.path.join(vt, name), read(os.path.join(vt, name)).replace(old, new, 1))

        def files_of(release, names, key="test"):  # these files of another release beside this one's
            serve(release, key)
            taken = {n: read(os.path.join(vt, n)) for n in names}
            serve(self.release)
            for name, content in taken.items():
                write(os.path.join(vt, name), content)

        def list_too_large_to_load():  # 256 MB and a byte, signed: refused by its announced size, never fetched
            with open(os.path.join(vt, "sw2.def"), "wb") as f:
                f.truncate((256 << 20) + 1)
            subprocess.run([os.path.join(DEPLOY, "sign-release"), os.path.join(KEYS, "test.pem"), os.path.dirname(vt)],
                           check=True, capture_output=True)

        refused = "from the update server was refused: its signature "
        cases = (
            (lambda: serve(self.release, key="other"), "defver " + refused + "did not verify."),
            (lambda: change("defver", b"99", b"98"), "defver " + refused + "did not verify."),
            (lambda: [os.remove(os.path.join(vt, n + ".sig")) for n in self.release], refused + "(defver.sig) is missing"),
            (lambda: os.remove(os.path.join(vt, "sw2.def.sig")), "sw2.def " + refused + "(sw2.def.sig) is missing"),
            (lambda: change("sw2.def", b"33554559", b"33554558"), "sw2.def " + refused + "did not verify. It is not"),
            (lambda: files_of(dict(self.release, defver=b"5\n", **{"sw2.def": b"67305985\r\n"}),
                              ("sw2.def", "sw2.def.sig")),  # an older list beside the newer defver
             "sw2.def " + refused + "did not verify. It is not the file"),
            (lambda: files_of(self.release, ("sw2.def.sig",), key="other"),
             "sw2.def " + refused + "did not verify. The installed"),
            (list_too_large_to_load, "The server's sw2.def is larger than the 256 MB the program can load."),
        )
        for prepare, expected in cases:
            with self.subTest(expected):
                serve(self.release)
                prepare()
                button = self.control(updates, lambda c: c.caption == "&Check for Updates")
                SESSION.post(button, BM_CLICK)
                boxes = self.answer_boxes(2)
                self.assertEqual(len(boxes), 2, boxes)
                self.assertIn(expected, boxes[0])
                self.assertEqual(boxes[1], "Error checking for program updates: "
                                           "the update server answered /vt/mainver with status 500.")
                self.assertTrue(wait_for(lambda: self.control(updates, lambda c: c.caption == button.caption).enabled))
                self.assert_installed_untouched()
        SESSION.post(updates, WM_CLOSE)

    def test_the_layout_scales_with_the_screen_density(self):
        """At 144 DPI (150 %) the declared DPI awareness gives the design's twips at 10 per pixel."""
        SESSION.reg("add", DESKTOP_KEY, "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144")
        SESSION.close_program()  # the density is read when the Wine session starts
        try:
            self.start()
            window = self.main_window()

            def px(twips):
                return (twips * 144 + 720) // 1440

            switch = self.switch(window)
            self.assertEqual(switch.size(), (px(2415), px(4095)))
            row = [c for c in SESSION.windows(window) if c.caption in ("&Tray", "&Exit", "&Help")]
            self.assertEqual([c.size() for c in row], [(px(2055), px(495))] * 3)
            exit_button = self.control(window, lambda c: c.caption == "&Exit")
            self.assertEqual(exit_button.rect[0] - switch.rect[0], px(4800) - px(120))
            time.sleep(1.2)
            SESSION.screenshot(os.path.join(ARTIFACTS, "main-window-150.png"))
        finally:
            SESSION.reg("delete", DESKTOP_KEY, "/v", "LogPixels")
            SESSION.close_program()


if __name__ == "__main__":
    BUILD = os.path.abspath(sys.argv.pop(1))
    ARTIFACTS = os.path.dirname(BUILD)
    unittest.main(verbosity=2)
