#!/usr/bin/env python3
"""Stores a learner and a few courses in a backend data folder, through the backend's HTTP API.

Usage: seed_learner.py MORVIK_BACKEND DATA_DIR EMAIL PASSWORD COURSES

For the startup benchmark (run-startup-bench.sh): runs the backend's key step on DATA_DIR,
starts the server on it (127.0.0.1, a free port), signs the learner up, stores the profile
(onboarding done, English) and COURSES courses of four blocks each (some done), and stops the
server with SIGTERM. Everything is bounded in time; the server is stopped on every way out.
Prints the times of three password sign-ins (ms, one line), the request the app's sign-in
makes first.
"""

import json
import os
import signal
import subprocess
import sys
import time
import urllib.request

TIMEOUT = 30  # seconds for each step

COURSES = ["Volcanoes", "Spanish for travel", "Linear algebra", "Baking bread", "Chess openings",
           "Photography basics", "Roman history", "Python for data"]


def call(method, url, key, body=None, token=None):
    headers = {"apikey": key, "Authorization": f"Bearer {token or key}",
               "Content-Type": "application/json"}
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(url, data=data, headers=headers, method=method)
    with urllib.request.urlopen(request, timeout=TIMEOUT) as reply:
        text = reply.read()
    return json.loads(text) if text else None


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    backend_exe, data_dir, email, password, courses = sys.argv[1:]
    courses = int(courses)
    os.makedirs(data_dir, mode=0o700, exist_ok=True)
    key = subprocess.run([backend_exe, "--data-dir", data_dir, "--show-publishable-key"],
                         check=True, capture_output=True, text=True,
                         timeout=TIMEOUT).stdout.strip().splitlines()[-1].strip()
    server = subprocess.Popen([backend_exe, "--data-dir", data_dir, "--listen", "127.0.0.1:0"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        address = os.path.join(data_dir, "backend.address")
        deadline = time.monotonic() + TIMEOUT
        url = None
        while url is None:
            if server.poll() is not None or time.monotonic() > deadline:
                print("seed_learner: the backend did not start", file=sys.stderr)
                return 1
            try:
                with open(address) as f:
                    url = json.load(f)["url"].rstrip("/")
            except (OSError, ValueError, KeyError):
                time.sleep(0.05)
        session = call("POST", f"{url}/auth/v1/signup", key,
                       {"email": email, "password": password})
        token, uid = session["access_token"], session["user"]["id"]
        call("POST", f"{url}/rest/v1/profiles", key, token=token, body={
            "id": uid, "email": email, "name": "Mara", "language": "en",
            "learning_style": "step", "onboarding_complete": True})
        for i in range(courses):
            title = COURSES[i % len(COURSES)]
            nodes = [{"id": f"n{j}", "title": f"{title}: part {j + 1}", "goal": "The basics",
                      "group": "Basics", "done": j < i % 4, "words": []} for j in range(4)]
            call("POST", f"{url}/rest/v1/user_items", key, token=token, body={
                "user_id": uid, "collection": "projects",
                "data": {"title": title, "topic": title, "kind": "general",
                         "plan_center": title, "nodes": nodes}})
        times = []
        for _ in range(3):
            started = time.monotonic()
            call("POST", f"{url}/auth/v1/token?grant_type=password", key,
                 {"email": email, "password": password})
            times.append((time.monotonic() - started) * 1000)
        print(" ".join(f"{t:.1f}" for t in times))
    finally:
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()
    # The next server writes its own address; this one's is stale.
    try:
        os.remove(os.path.join(data_dir, "backend.address"))
    except OSError:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
