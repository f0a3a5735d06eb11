#!/usr/bin/python3
"""A screen-reader user's first run, driven through AT-SPI alone.

Usage: drive_app.py PATH/TO/morvik-learning

Starts the app with a fresh HOME, signs up, goes through both onboarding steps and reads the
learner's name on the projects page and the dashboard. Controls are found by role and accessible name, text is typed
as key events to the focused control, buttons are pressed with their accessibility action. Needs
a display and a session bus with the accessibility bus (run.sh provides both).
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

TIMEOUT = float(os.environ.get("MORVIK_A11Y_TIMEOUT", "30"))
# Generous: the first start creates the backend's data and loads Qt Quick without a GPU.
START_TIMEOUT = float(os.environ.get("MORVIK_A11Y_START_TIMEOUT", "90"))

EMAIL = "lena@example.org"
PASSWORD = "secret-1"
NAME = "Lena"


class Failure(Exception):
    pass


# --- the app ---------------------------------------------------------------------------------

class App:
    def __init__(self, binary, prepare=None):
        """`prepare(home, env)` runs before the app starts, on its fresh HOME."""
        self.home = tempfile.mkdtemp(prefix="morvik-a11y-")
        self.log_path = os.path.join(self.home, "app.log")
        env = dict(os.environ)
        dirs = {
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
        }
        for key, path in dirs.items():
            os.makedirs(path, mode=0o700, exist_ok=True)
        env.update(dirs)
        env.update(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1",
                   QT_QPA_PLATFORM="xcb", LANG="C.UTF-8", LANGUAGE="en")
        env.pop("WAYLAND_DISPLAY", None)
        if prepare is not None:
            prepare(self.home, env)
        self.log = open(self.log_path, "w")
        # Own process group: the embedded backend is its child and goes with it.
        self.proc = subprocess.Popen([binary], env=env, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.root = None

    def stop(self):
        if self.proc.poll() is None:
            self._signal(signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                pass
        self._signal(signal.SIGKILL)  # whatever of the group is left, the backend included
        self.proc.wait()
        for pid in self._strays():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.log.close()

    def _signal(self, sig):
        try:
            os.killpg(self.proc.pid, sig)
        except ProcessLookupError:
            pass

    def _strays(self):
        # A backend that left the group still runs with its data under our HOME.
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if f"HOME={self.home}".encode() in f.read().split(b"\0"):
                        pids.append(int(entry))
            except OSError:
                pass
        return pids

    def log_tail(self, lines=40):
        try:
            with open(self.log_path, errors="replace") as f:
                return "".join(f.readlines()[-lines:])
        except OSError:
            return ""

    def cleanup(self):
        shutil.rmtree(self.home, ignore_errors=True)

    def accessible(self):
        """The app's root in the accessibility tree, found by its process id."""
        deadline = time.monotonic() + START_TIMEOUT
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise Failure(f"the app exited with status {self.proc.returncode} before "
                              "it showed up in the accessibility tree")
            desktop = pyatspi.Registry.getDesktop(0)
            for app in desktop:
                try:
                    if app is not None and app.get_process_id() == self.proc.pid:
                        self.root = app
                        return app
                except Exception:
                    pass
            time.sleep(0.5)
        names = []
        for app in pyatspi.Registry.getDesktop(0):
            try:
                names.append(f"{app.name!r} (pid {app.get_process_id()})")
            except Exception:
                pass
        raise Failure(f"the app (pid {self.proc.pid}) did not register with the accessibility "
                      f"bus within {START_TIMEOUT:.0f} s; registered: {', '.join(names) or 'none'}"
                      " (is QT_LINUX_ACCESSIBILITY_ALWAYS_ON honoured and the AT-SPI bus up?)")


# --- the tree --------------------------------------------------------------------------------

def refresh(root):
    # libatspi caches names, states and children and updates them from events; drop the cache
    # so every poll reads the app's current tree.
    pyatspi.Registry.pumpQueuedEvents()
    root.clear_cache()


def role_of(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return "?"


def name_of(acc):
    try:
        return acc.name or ""
    except Exception:
        return ""


def has_state(acc, state):
    try:
        return acc.getState().contains(state)
    except Exception:
        return False


def walk(acc, depth=0, max_depth=40):
    yield acc, depth
    if depth >= max_depth:
        return
    try:
        children = list(acc)
    except Exception:
        return
    for child in children:
        if child is not None:
            yield from walk(child, depth + 1, max_depth)


def describe(acc):
    flags = [label for label, state in (("focused", pyatspi.STATE_FOCUSED),
                                        ("checked", pyatspi.STATE_CHECKED),
                                        ("selected", pyatspi.STATE_SELECTED))
             if has_state(acc, state)]
    if not has_state(acc, pyatspi.STATE_SENSITIVE):
        flags.append("disabled")
    if not has_state(acc, pyatspi.STATE_SHOWING):
        flags.append("hidden")
    try:
        action = acc.queryAction()
        actions = sorted({action.getName(i) for i in range(action.nActions)})
    except NotImplementedError:
        actions = []
    text = f"[{role_of(acc)}] {name_of(acc)!r}"
    if flags:
        text += " " + " ".join(flags)
    if actions:
        text += " actions=" + ",".join(actions)
    return text


def dump(root, title):
    refresh(root)
    lines = [f"--- accessibility tree: {title}"]
    for acc, depth in walk(root):
        if depth > 0 and not has_state(acc, pyatspi.STATE_SHOWING):
            continue
        lines.append("  " * depth + describe(acc))
    return "\n".join(lines)


def matches(acc, roles, name):
    if role_of(acc) not in roles:
        return False
    actual = name_of(acc)
    return name(actual) if callable(name) else actual == name


def find(root, roles, name, what, timeout=TIMEOUT):
    """The first showing control with one of `roles` whose name is `name` (or satisfies it)."""
    roles = (roles,) if isinstance(roles, str) else tuple(roles)
    deadline = time.monotonic() + timeout
    while True:
        refresh(root)
        for acc, _ in walk(root):
            if matches(acc, roles, name) and has_state(acc, pyatspi.STATE_SHOWING):
                return acc
        if time.monotonic() > deadline:
            wanted = name if isinstance(name, str) else getattr(name, "__doc__", "(a name test)")
            # What there is instead: usually the control with an empty or other name.
            seen = sorted({repr(name_of(acc)) for acc, _ in walk(root)
                           if role_of(acc) in roles and has_state(acc, pyatspi.STATE_SHOWING)})
            raise Failure(f"{what}: no showing {' or '.join(roles)} named {wanted!r} "
                          f"within {timeout:.0f} s; showing {' or '.join(roles)} names: "
                          f"{', '.join(seen) or 'none'}")
        time.sleep(0.3)


def gone(root, roles, name, what, timeout=TIMEOUT):
    roles = (roles,) if isinstance(roles, str) else tuple(roles)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        refresh(root)
        if not any(matches(acc, roles, name) and has_state(acc, pyatspi.STATE_SHOWING)
                   for acc, _ in walk(root)):
            return
        time.sleep(0.3)
    raise Failure(f"{what}: still showing after {timeout:.0f} s")


# --- operating controls ----------------------------------------------------------------------

def press(acc, what):
    """Presses through the control's own accessibility action, as a screen reader does."""
    try:
        action = acc.queryAction()
    except NotImplementedError:
        raise Failure(f"{what}: {describe(acc)} has no action interface")
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("press", "click", "activate", "toggle"):
        for i, actual in enumerate(names):
            if actual.lower() == wanted:
                if not action.doAction(i):
                    raise Failure(f"{what}: doAction({actual!r}) on {describe(acc)} "
                                  "returned false")
                return
    raise Failure(f"{what}: {describe(acc)} has no press action (actions: {names})")


def focus(root, acc, what):
    try:
        acc.queryComponent().grabFocus()
    except NotImplementedError:
        raise Failure(f"{what}: {describe(acc)} has no component interface to focus it")
    deadline = time.monotonic() + TIMEOUT
    while not has_state(acc, pyatspi.STATE_FOCUSED):
        if time.monotonic() > deadline:
            raise Failure(f"{what}: {describe(acc)} did not take the keyboard focus")
        time.sleep(0.2)
        refresh(root)


def wait_for_state(root, acc, states, what):
    deadline = time.monotonic() + TIMEOUT
    while not any(has_state(acc, state) for state in states):
        if time.monotonic() > deadline:
            raise Failure(f"{what}: {describe(acc)} never reported it")
        time.sleep(0.3)
        refresh(root)


def text_of(acc):
    try:
        return acc.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def type_into(root, acc, text, what):
    """Focuses the field and types `text` as key events, then reads the field back."""
    focus(root, acc, what)
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
    deadline = time.monotonic() + TIMEOUT
    while True:
        refresh(root)
        current = text_of(acc)
        if current is None:
            raise Failure(f"{what}: {describe(acc)} has no text interface to read it back")
        # A password field reads back masked; its length is what can be checked.
        if current == text or (role_of(acc) == "password text" and len(current) == len(text)):
            return
        if time.monotonic() > deadline:
            raise Failure(f"{what}: typed {text!r} into {describe(acc)} but it reads "
                          f"{current!r}")
        time.sleep(0.2)


# --- the scenario ----------------------------------------------------------------------------

def contains(fragment):
    def test(name):
        return fragment in name
    test.__doc__ = f"*{fragment}*"
    return test


def named(name):
    """any non-empty name"""
    return bool(name.strip())



CONTROL_ROLES = ("push button", "link", "check box", "radio button", "toggle button", "text",
                 "password text", "combo box", "slider", "spin button", "page tab")


def all_named(root, what):
    """Every showing control of the page has a name a screen reader can say."""
    refresh(root)
    unnamed = [describe(acc) for acc, depth in walk(root)
               if depth > 0 and role_of(acc) in CONTROL_ROLES and not name_of(acc).strip()
               and has_state(acc, pyatspi.STATE_SHOWING)]
    if unnamed:
        raise Failure(f"{what}: controls without a name: {'; '.join(unnamed)}")


def scenario(root, steps):
    def step(title):
        steps.append(title)
        print(f"# {title}", flush=True)

    step("login page")
    find(root, "push button", "Log in", "login page", timeout=START_TIMEOUT)
    press(find(root, "link", "No account yet? Sign up", "login page"), "open the sign-up")

    step("register page")
    find(root, "password text", "Confirm password", "register page: confirmation field")
    # The login slides away; until then its fields are in the tree too.
    gone(root, "push button", "Log in", "register page: the login page behind it")
    type_into(root, find(root, "text", "Email", "register page: e-mail field"), EMAIL,
              "register page: e-mail field")
    password = find(root, "password text", "Password", "register page: password field")
    type_into(root, password, PASSWORD, "register page: password field")
    # The eye toggle inside the password field must say what it does.
    find(password, "push button", named, "register page: show-password toggle in the field")
    type_into(root, find(root, "password text", "Confirm password",
                         "register page: confirmation field"),
              PASSWORD, "register page: confirmation field")
    press(find(root, "push button", "Sign up", "register page: submit"), "sign up")

    step("onboarding, step 1")
    name = find(root, "text", "Name", "onboarding step 1: name field")
    type_into(root, name, NAME, "onboarding step 1: name field")
    press(find(root, "push button", contains("Deutsch"), "onboarding step 1: German button"),
          "choose German")
    # The page speaks the chosen language at once: the proof that the press worked.
    next_button = find(root, "push button", "Weiter",
                       "onboarding step 1: 'Continue' in German after pressing 'Deutsch'")
    press(next_button, "continue to step 2")

    step("onboarding, step 2")
    # The back button exists on step 2 only, and the main button now finishes.
    find(root, "push button", "Zurück", "onboarding step 2: 'Back' in German")
    finish = find(root, "push button", "Fertig", "onboarding step 2: 'Finish' in German")
    card = find(root, ("push button", "radio button", "toggle button"),
                contains("Schritt für Schritt"), "onboarding step 2: learning-style card")
    press(card, "choose a learning style")
    # Nothing else tells a screen-reader user which style is chosen.
    wait_for_state(root, card, (pyatspi.STATE_CHECKED, pyatspi.STATE_SELECTED),
                   "onboarding step 2: the pressed learning-style card as checked or selected")
    press(finish, "finish the onboarding")

    step("projects page")
    find(root, ("label", "static", "heading"), f"Hey {NAME}",
         "projects page: the greeting with the learner's name", timeout=START_TIMEOUT)
    find(root, "text", "Was hast du vor?", "projects page: the request box")
    all_named(root, "projects page")

    step("dashboard")
    press(find(root, "push button", "Module", "shell: the overview entry"), "open the overview")
    learner = find(root, ("label", "static", "heading"), NAME,
                   "dashboard: the learner's name as text", timeout=START_TIMEOUT)
    print(f"# dashboard shows the learner's name: [{role_of(learner)}] {name_of(learner)!r}")
    all_named(root, "dashboard")

    # The settings pages, each reached and left through presses alone.
    step("profile page")
    press(find(root, "push button", "Profil", "shell: the profile entry"), "open the profile")
    find(root, "push button", contains("Angemeldete Geräte"), "profile page: devices row")
    all_named(root, "profile page")
    for section in ("Konto", "Tagesziel", "Darstellung & Sprache", "Konto & Sicherheit"):
        step(f"profile section {section}")
        press(find(root, "push button", section, f"profile page: {section} row"),
              f"open {section}")
        back = find(root, "push button", "Einstellungen", f"{section}: back to the settings")
        all_named(root, f"profile section {section}")
        press(back, f"leave {section}")
        find(root, "push button", section, f"profile page again after {section}")
    for row, page, landmark in (("Angemeldete Geräte", "devices page", "Aktualisieren"),
                                ("Support", "support page", "Senden"),
                                ("Rechtliches", "legal page", None)):
        step(page)
        press(find(root, "push button", contains(row), f"profile page: {row} row"),
              f"open the {page}")
        back = find(root, "push button", "Zurück", f"{page}: back button")
        if landmark:
            find(root, "push button", contains(landmark), f"{page}: {landmark}")
        all_named(root, page)
        press(back, f"leave the {page}")
        find(root, "push button", contains(row), f"profile page again after the {page}")

    step("ask panel")
    press(find(root, "push button", "Morvik fragen", "shell: the ask entry"), "open the ask panel")
    find(root, "text", named, "ask panel: question field")
    all_named(root, "ask panel")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    if not os.access(binary, os.X_OK):
        print(f"FAIL: app not found or not executable: {binary}", file=sys.stderr)
        return 1

    app = App(binary)
    # CTest's timeout and ^C end us with a signal: still stop the app.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda s, _f: sys.exit(128 + s))
    steps = []
    status = 1
    try:
        root = app.accessible()
        scenario(root, steps)
        print("PASS: signed up, onboarded, read the learner's name and walked the settings pages through AT-SPI")
        status = 0
    except Failure as failure:
        print(f"FAIL at {steps[-1] if steps else 'start'}: {failure}", file=sys.stderr)
        if app.root is not None:
            try:
                print(dump(app.root, steps[-1] if steps else "start"), file=sys.stderr)
            except Exception as e:  # the app may have died meanwhile
                print(f"(no tree: {e})", file=sys.stderr)
        print("--- app log (last lines)\n" + app.log_tail(), file=sys.stderr)
    finally:
        app.stop()
        app.cleanup()
    return status


if __name__ == "__main__":
    sys.exit(main())
