#!/usr/bin/python3
"""A course block learned through AT-SPI alone: the lesson, its quiz, the points.

Usage: lesson_run.py PATH/TO/morvik-learning

Before the app starts, its backend's data folder gets a learner with a finished onboarding and
one course of one block, and the backend's AI provider points at a small stand-in on loopback
that writes the lesson. Then, as a screen-reader user: log in, open the course and its block,
read through the lesson's plan and screens, answer the quiz (one answer wrong, so the retry
round comes), reach the session-complete page and find the points on the dashboard. A block
opened again must not cost another AI call.
"""

import http.server
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drive_app  # noqa: E402
from drive_app import (Failure, START_TIMEOUT, all_named, contains, find, gone, name_of,  # noqa: E402
                       press, role_of, type_into, walk, refresh, has_state)
import pyatspi  # noqa: E402

EMAIL = "mara@example.org"
PASSWORD = "secret-2"
NAME = "Mara"
COURSE = "Vulkane"
BLOCK = "Wie ein Vulkan entsteht"

QUIZ = [
    ("Woraus besteht Magma?", ["Geschmolzenem Gestein", "Eis", "Sand", "Wasser"], 0),
    ("Wo steigt Magma auf?", ["In Schloten", "In Flüssen", "In Wolken", "In Höhlen aus Eis"], 0),
    ("Wie heißt Magma an der Oberfläche?", ["Lava", "Kies", "Tuff", "Kalk"], 0),
    ("Was bildet sich aus erkalteter Lava?", ["Neues Gestein", "Salz", "Holz", "Glas aus Sand"], 0),
    ("Wo liegen viele Vulkane?", ["An Plattengrenzen", "In Wüsten", "Am Nordpol", "In Seen"], 0),
    ("Was treibt einen Ausbruch an?", ["Gasdruck im Magma", "Wind", "Regen", "Ebbe und Flut"], 0),
]
WRONG = 2  # the question answered wrong in the first pass

LESSON = {
    "title": "Wie ein Vulkan entsteht",
    "plan": {"center": "Vulkan", "branches": [
        {"title": "Magma", "points": ["Schmelze", "Gase"]},
        {"title": "Ausbruch", "points": ["Lava", "Asche"]}]},
    "screens": [
        {"title": "Tief unter uns", "type": "text",
         "narration": "Stell dir vor, du stehst auf einem Vulkan.",
         "data": {"text": "Tief im Erdmantel schmilzt Gestein zu Magma. " * 8, "quotes": []},
         "image_query": ""},
        {"title": "Magma", "type": "concept", "narration": "Das ist der wichtigste Begriff.",
         "data": {"term": "Magma", "definition": "Geschmolzenes Gestein im Erdinneren.",
                  "emoji": "🌋"}, "image_query": ""},
        {"title": "So kommt es zum Ausbruch", "type": "steps",
         "narration": "Drei Schritte führen zum Ausbruch.",
         "data": {"steps": ["Magma sammelt sich", "Gasdruck steigt", "Lava tritt aus"]},
         "image_query": ""},
        {"title": "Merke", "type": "bullets", "narration": "Das solltest du behalten.",
         "data": {"points": ["Magma ist unten", "Lava ist oben"]}, "image_query": ""},
        {"title": "Magma und Lava", "type": "compare", "narration": "Zwei Namen, ein Stoff.",
         "data": {"left_title": "Magma", "left": ["im Erdinneren"],
                  "right_title": "Lava", "right": ["an der Oberfläche"]}, "image_query": ""},
    ],
    "quiz": [{"question": q, "kind": "choice", "options": options, "answer": answer,
              "explanation": "So steht es in der Lektion.", "image_query": ""}
             for q, options, answer in QUIZ],
}


# --- the AI provider stand-in ----------------------------------------------------------------

class Provider(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), ProviderHandler)
        self.lesson_calls = 0
        self.other_calls = []

    @property
    def url(self):
        return f"http://127.0.0.1:{self.server_address[1]}"


class ProviderHandler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        body = json.loads(self.rfile.read(int(self.headers.get("Content-Length", "0"))) or b"{}")
        texts = " ".join(str(m.get("content", "")) for m in body.get("messages", []))
        if "Thema: " in texts:
            self.server.lesson_calls += 1
            content = json.dumps(LESSON, ensure_ascii=False)
        else:
            self.server.other_calls.append(texts[:120])
            content = "{}"
        reply = json.dumps({
            "id": "stand-in", "object": "chat.completion", "model": body.get("model", ""),
            "choices": [{"index": 0, "finish_reason": "stop",
                         "message": {"role": "assistant", "content": content}}],
            "usage": {"prompt_tokens": 10, "completion_tokens": 10, "total_tokens": 20},
        }).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)


# --- the learner and the course, stored before the app starts --------------------------------

def http_json(method, url, key, body=None, token=None, prefer=None):
    headers = {"apikey": key, "Authorization": f"Bearer {token or key}",
               "Content-Type": "application/json"}
    if prefer:
        headers["Prefer"] = prefer
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(url, data=data, headers=headers, method=method)
    with urllib.request.urlopen(request, timeout=20) as reply:
        text = reply.read()
    return json.loads(text) if text else None


def seed(backend_exe, provider_url):
    def prepare(home, env):
        data_dir = os.path.join(env["XDG_DATA_HOME"], "Morvik", "morvik_learning", "backend")
        os.makedirs(data_dir, mode=0o700, exist_ok=True)
        # Kept by the backend, which adds every other setting with its default.
        with open(os.path.join(data_dir, "settings.ini"), "w") as f:
            f.write(f"[ai]\nbase_url={provider_url}\napi_key=stand-in\n\n"
                    "[limits]\nai_requests_per_minute=0\nai_tokens_per_day=0\n")
        key = subprocess.run([backend_exe, "--data-dir", data_dir, "--show-publishable-key"],
                             env=env, check=True, capture_output=True,
                             text=True).stdout.strip().splitlines()[-1].strip()
        backend = subprocess.Popen([backend_exe, "--data-dir", data_dir,
                                    "--listen", "127.0.0.1:0"], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            address = os.path.join(data_dir, "backend.address")
            deadline = time.monotonic() + START_TIMEOUT
            while not os.path.exists(address):
                if backend.poll() is not None or time.monotonic() > deadline:
                    raise Failure("seeding: the backend did not start")
                time.sleep(0.1)
            time.sleep(0.2)
            with open(address) as f:
                url = json.load(f)["url"].rstrip("/")
            session = http_json("POST", f"{url}/auth/v1/signup", key,
                                {"email": EMAIL, "password": PASSWORD})
            token, uid = session["access_token"], session["user"]["id"]
            http_json("POST", f"{url}/rest/v1/profiles", key, token=token, body={
                "id": uid, "email": EMAIL, "name": NAME, "language": "de",
                "learning_style": "step", "onboarding_complete": True})
            project = {
                "title": COURSE, "topic": COURSE, "kind": "general", "plan_center": COURSE,
                "nodes": [{"id": "n0", "title": BLOCK, "goal": "Magma, Lava und Ausbruch",
                           "group": "Grundlagen", "done": False, "words": []}],
            }
            http_json("POST", f"{url}/rest/v1/user_items", key, token=token, body={
                "user_id": uid, "collection": "projects", "data": project})
        finally:
            backend.send_signal(signal.SIGTERM)
            backend.wait(20)
    return prepare


# --- the scenario ----------------------------------------------------------------------------

def scenario(root, provider, steps):
    def step(title):
        steps.append(title)
        print(f"# {title}", flush=True)

    step("login")
    type_into(root, find(root, "text", "Email", "login page: e-mail field",
                         timeout=START_TIMEOUT), EMAIL, "login page: e-mail field")
    type_into(root, find(root, "password text", "Password", "login page: password field"),
              PASSWORD, "login page: password field")
    press(find(root, "push button", "Log in", "login page: submit"), "log in")

    step("projects page")
    press(find(root, "push button", COURSE, "projects page: the course card",
               timeout=START_TIMEOUT), "open the course")

    step("course page")
    press(find(root, "push button", BLOCK, "course page: the block"), "open the block")

    lesson_run(root, provider, step, first=True)

    step("dashboard")
    press(find(root, "push button", "Zurück", "course page: back"), "leave the course page")
    press(find(root, "push button", "Module", "shell: the overview entry"), "open the overview")
    figure = find(root, ("label", "static"), contains(" XP"),
                  "dashboard: today's points against the goal")
    today = int(re.match(r"\s*(\d+)", name_of(figure)).group(1))
    if today <= 0:
        raise Failure(f"dashboard: today's points read {name_of(figure)!r} after the quiz")
    print(f"# dashboard: {name_of(figure)!r}")


def lesson_run(root, provider, step, first):
    step("lesson plan")
    start = find(root, "push button", "Lektion starten", "lesson player: the plan page",
                 timeout=START_TIMEOUT)
    find(root, ("label", "static", "heading"), "Dein Lernplan", "lesson player: the plan heading")
    find(root, ("label", "static"), "1/6", "lesson player: the page counter")
    all_named(root, "lesson player: plan page")
    press(start, "start the lesson")

    for number, screen in enumerate(LESSON["screens"], start=2):
        step(f"lesson screen {number - 1}: {screen['type']}")
        find(root, ("label", "static", "heading"), screen["title"],
             f"lesson screen {number - 1}: its title")
        find(root, ("label", "static"), f"{number}/6", f"lesson screen {number - 1}: counter")
        all_named(root, f"lesson screen {number - 1}")
        label = "Quiz starten" if number == 6 else "Weiter"
        press(find(root, "push button", contains(label), f"lesson screen {number - 1}: next"),
              f"leave screen {number - 1}")

    step("quiz")
    questions = {question: (options, answer) for question, options, answer in QUIZ}
    wrong_question = QUIZ[WRONG][0]
    for asked in range(1, len(QUIZ) + 2):
        shown = find(root, ("label", "static", "heading"), lambda name: name in questions,
                     f"quiz {asked}: a question of the lesson", timeout=START_TIMEOUT)
        question = name_of(shown)
        options, answer = questions[question]
        retry = asked > len(QUIZ)
        if retry and question != wrong_question:
            raise Failure(f"quiz {asked}: the retry round asks {question!r}, not the question "
                          f"answered wrong ({wrong_question!r})")
        right = retry or question != wrong_question
        pick = options[answer] if right else options[(answer + 1) % len(options)]
        press(find(root, ("push button", "radio button", "toggle button", "list item"), pick,
                   f"quiz {asked}: option {pick!r}"), f"choose {pick!r}")
        press(find(root, "push button", "Prüfen", f"quiz {asked}: check"), "check")
        find(root, ("label", "static"), "Richtig!" if right else "Nicht ganz",
             f"quiz {asked}: the verdict")
        counter = f"{asked} / {len(QUIZ)}"
        find(root, ("label", "static"), counter, f"quiz {asked}: counter {counter!r}")
        all_named(root, f"quiz {asked}")
        press(find(root, "push button", "Fertig" if asked >= len(QUIZ) else "Weiter",
                   f"quiz {asked}: on"), "next exercise")
        if asked <= len(QUIZ):
            gone(root, "label", counter, f"quiz {asked}: moved on")

    step("session complete")
    find(root, ("label", "static"), "XP verdient", "session complete: the points tile",
         timeout=START_TIMEOUT)
    all_named(root, "session complete")
    press(find(root, "push button", "Weiter", "session complete: on"), "leave the results")

    step("back on the course page")
    block = find(root, "push button", BLOCK, "course page after the lesson",
                 timeout=START_TIMEOUT)

    step("the block again")
    press(block, "open the block again")
    find(root, "push button", "Lektion starten", "lesson player again: the plan page",
         timeout=START_TIMEOUT)
    if provider.lesson_calls != 1:
        raise Failure(f"the lesson was written {provider.lesson_calls} times, not once")
    press(find(root, "push button", "Schließen", "lesson player again: close"),
          "close the player")
    find(root, "push button", BLOCK, "course page after closing the player")


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(sys.argv[1])
    backend_exe = os.path.join(os.path.dirname(binary), "morvik-backend")
    for exe in (binary, backend_exe):
        if not os.access(exe, os.X_OK):
            print(f"FAIL: not found or not executable: {exe}", file=sys.stderr)
            return 1

    provider = Provider()
    threading.Thread(target=provider.serve_forever, daemon=True).start()
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda s, _f: sys.exit(128 + s))
    steps = []
    status = 1
    app = None
    try:
        app = drive_app.App(binary, prepare=seed(backend_exe, provider.url))
        root = app.accessible()
        scenario(root, provider, steps)
        print("PASS: logged in, learned a block through its lesson and quiz, and found the "
              "points on the dashboard, all through AT-SPI")
        status = 0
    except Failure as failure:
        print(f"FAIL at {steps[-1] if steps else 'start'}: {failure}", file=sys.stderr)
        if app is not None and app.root is not None:
            try:
                print(drive_app.dump(app.root, steps[-1] if steps else "start"), file=sys.stderr)
            except Exception as e:  # the app may have died meanwhile
                print(f"(no tree: {e})", file=sys.stderr)
        if app is not None:
            print("--- app log (last lines)\n" + app.log_tail(), file=sys.stderr)
    finally:
        if app is not None:
            app.stop()
            app.cleanup()
        provider.shutdown()
    return status


if __name__ == "__main__":
    sys.exit(main())
