#!/usr/bin/env python3
"""What morvik-backend costs under hostile or heavy load, on loopback only.

Usage: bench/backend/run-hardening-bench.py [path/to/morvik-backend]
  default binary: build/release/bin/morvik-backend (relative to the repository root)

Three measurements, each against a backend on a fresh temporary data directory:
  bodies    peak resident memory (VmHWM) while four clients each send a 200 MB body at once
            (no API key, unknown path), next to the idle resident size
  idle      /health latency (median, p99 of 200 requests) while 2,000 idle connections are
            open; run twice: with the default per-address cap, and with the cap raised so all
            2,000 stay open. The backend starts with a soft open-files limit of 1024, as on a
            default desktop session.
  provider  parallel orchestra calls to a provider of fixed latency (a local stand-in that
            answers every chat completion after PROVIDER_LATENCY seconds, default 2): wall time
            divided by one call's latency, for 1, 6, 12 and 48 calls at once
Needs only python3. Prints one table per measurement.
"""

import http.server
import json
import os
import resource
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BIN = sys.argv[1] if len(sys.argv) > 1 else "build/release/bin/morvik-backend"
if not os.path.isabs(BIN) and not os.path.exists(BIN):
    BIN = os.path.join(REPO, BIN)
LATENCY = float(os.environ.get("PROVIDER_LATENCY", "2"))


class Backend:
    def __init__(self, settings, soft_files=None):
        self.dir = tempfile.mkdtemp(prefix="morvik-hardening.")
        with open(os.path.join(self.dir, "settings.ini"), "w") as f:
            for group, values in settings.items():
                f.write("[%s]\n" % group)
                for k, v in values.items():
                    f.write("%s=%s\n" % (k, v))
        self.key = subprocess.run([BIN, "--data-dir", self.dir, "--show-publishable-key"],
                                  capture_output=True, text=True, timeout=30).stdout.strip()

        def limit():
            if soft_files:
                hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
                resource.setrlimit(resource.RLIMIT_NOFILE, (soft_files, hard))

        self.proc = subprocess.Popen([BIN, "--data-dir", self.dir, "--listen", "127.0.0.1:0"],
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     preexec_fn=limit, text=True)
        line = self.proc.stdout.readline()
        self.port = int(line.strip().rsplit(":", 1)[1])

    def status(self, field):
        with open("/proc/%d/status" % self.proc.pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1]) // 1024  # MB
        return -1

    def call(self, method, path, body=None, token=None, timeout=60):
        req = urllib.request.Request("http://127.0.0.1:%d%s" % (self.port, path), method=method,
                                     data=json.dumps(body).encode() if body is not None else None)
        req.add_header("apikey", self.key)
        req.add_header("Authorization", "Bearer " + (token or self.key))
        req.add_header("Content-Type", "application/json")
        try:
            with urllib.request.urlopen(req, timeout=timeout) as r:
                return r.status, r.read()
        except urllib.error.HTTPError as e:
            return e.code, e.read()

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def send_body(port, size, result, i):
    s = socket.create_connection(("127.0.0.1", port))
    s.sendall(b"POST /nowhere HTTP/1.1\r\nHost: x\r\nContent-Length: %d\r\n\r\n" % size)
    block = b"x" * (1 << 20)
    sent = 0
    s.settimeout(60)
    try:
        while sent < size:
            sent += s.send(block[: min(len(block), size - sent)])
    except OSError:
        pass  # refused early and closed
    try:
        result[i] = s.recv(64).split(b"\r\n")[0].decode()
    except OSError as e:
        result[i] = "error " + str(e)
    s.close()


def bodies():
    b = Backend({})
    try:
        time.sleep(0.5)
        idle = b.status("VmRSS")
        result = [None] * 4
        threads = [threading.Thread(target=send_body, args=(b.port, 200 << 20, result, i))
                   for i in range(4)]
        start = time.time()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        took = time.time() - start
        print("\n4 x 200 MB bodies (no key, unknown path)")
        print("idle RSS %d MB, peak RSS %d MB, %.1f s, answers: %s"
              % (idle, b.status("VmHWM"), took, sorted(set(str(r) for r in result))))
    finally:
        b.stop()


def latencies(b, n=200):
    # A request that gets no answer within 2 s counts as failed; after five in a row the rest
    # are counted as failed too, so a server that stopped answering does not stall the run.
    out = []
    for _ in range(n):
        if len(out) >= 5 and all(x == float("inf") for x in out[-5:]):
            out.append(float("inf"))
            continue
        start = time.time()
        try:
            status, _ = b.call("GET", "/health", timeout=2)
        except Exception:
            status = 0
        out.append((time.time() - start) * 1000 if status == 200 else float("inf"))
    return out


def idle(per_address):
    settings = {"server": {"max_connections_per_address": per_address}} if per_address else {}
    b = Backend(settings, soft_files=1024)
    held = []
    try:
        for _ in range(2000):
            try:
                held.append(socket.create_connection(("127.0.0.1", b.port), timeout=5))
            except OSError:
                break
        time.sleep(1)
        fds = len(os.listdir("/proc/%d/fd" % b.proc.pid))
        lat = sorted(latencies(b))
        failed = sum(1 for x in lat if x == float("inf"))
        ok = [x for x in lat if x != float("inf")]
        p = lambda q: ok[min(len(ok) - 1, int(q * len(ok)))] if ok else float("nan")
        label = "per-address cap %s" % (per_address or "default")
        print("%-28s opened %4d, server fds %5d, /health median %.2f ms, p99 %.2f ms, failed %d"
              % (label, len(held), fds, p(0.5), p(0.99), failed))
    finally:
        for s in held:
            s.close()
        b.stop()


class Provider(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", 0)))
        time.sleep(LATENCY)
        body = json.dumps({"id": "x", "object": "chat.completion", "model": "fixed",
                           "choices": [{"index": 0, "finish_reason": "stop",
                                        "message": {"role": "assistant", "content": "ok"}}],
                           "usage": {"prompt_tokens": 1, "completion_tokens": 1,
                                     "total_tokens": 2}}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def provider():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Provider)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    b = Backend({"ai": {"base_url": "http://127.0.0.1:%d/v1" % server.server_port},
                 "limits": {"ai_requests_per_minute": 0, "ai_tokens_per_day": 0},
                 "auth": {"sign_ups_per_address": 1000}})
    try:
        tokens = []
        for i in range(12):
            status, body = b.call("POST", "/auth/v1/signup",
                                  {"email": "learner%d@example.org" % i, "password": "secret-1"})
            tokens.append(json.loads(body)["access_token"])
        print("\nparallel orchestra calls, provider latency %.1f s" % LATENCY)
        for n in (1, 6, 12, 48):
            statuses = [None] * n

            def one(i):
                statuses[i] = b.call("POST", "/functions/v1/orchestra",
                                     {"task": "Hallo", "system": "Morvik", "mode": "direct"},
                                     tokens[i % len(tokens)], timeout=300)[0]

            threads = [threading.Thread(target=one, args=(i,)) for i in range(n)]
            start = time.time()
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            wall = time.time() - start
            print("%3d calls: wall %.2f s = %.2f x latency, statuses %s"
                  % (n, wall, wall / LATENCY, sorted(set(statuses))))
    finally:
        b.stop()
        server.shutdown()


if __name__ == "__main__":
    if not os.access(BIN, os.X_OK):
        sys.exit("run-hardening-bench: backend binary not found: " + BIN)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))  # the clients need 2,000 sockets
    sys.stdout.reconfigure(line_buffering=True)
    print("morvik-backend:", BIN)
    bodies()
    print("\n2,000 idle connections, backend started with soft open-files limit 1024")
    idle(None)
    idle(4096)
    provider()
