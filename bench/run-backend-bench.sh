#!/usr/bin/env bash
# Throughput and latency benchmark of morvik-backend with wrk, on loopback only.
#
# Usage: bench/run-backend-bench.sh [path/to/morvik-backend]
#   default binary: build/release/bin/morvik-backend (relative to the repository root)
# Environment:
#   BENCH_DURATION  seconds per wrk run (default 10)
#
# Starts the backend on a fresh temporary data directory (removed again on exit), signs up one
# user, inserts its profile, then measures with wrk:
#   profile GET      GET  /rest/v1/profiles?select=*&id=eq.<user id>
#   user_items POST  POST /rest/v1/user_items (one small row per request)
#   sign-in POST     POST /auth/v1/token?grant_type=password (Argon2id verification each time)
# each with several connection counts, and prints requests/s and latency per run.
# Needs wrk, curl and jq. All traffic goes to 127.0.0.1.

set -euo pipefail

SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(cd "$SCRIPT_DIR/.." && pwd)
LUA_SCRIPT="$SCRIPT_DIR/wrk-request.lua"

BIN=${1:-build/release/bin/morvik-backend}
if [[ $BIN != /* && ! -e $BIN ]]; then
    BIN="$REPO_DIR/$BIN"
fi
DURATION=${BENCH_DURATION:-10}

die() { echo "run-backend-bench: $*" >&2; exit 1; }
log() { echo "-- $*" >&2; }

[[ -x $BIN ]] || die "backend binary not found or not executable: $BIN"
[[ $DURATION =~ ^[0-9]+$ && $DURATION -gt 0 ]] || die "BENCH_DURATION must be a positive integer"
for tool in wrk curl jq timeout; do
    command -v "$tool" > /dev/null || die "$tool is required (Debian: apt-get install -y $tool)"
done

DATA_DIR=$(mktemp -d "${TMPDIR:-/tmp}/morvik-bench.XXXXXX")
SERVER_PID=""

cleanup() {
    if [[ -n $SERVER_PID ]] && kill -0 "$SERVER_PID" 2> /dev/null; then
        kill -TERM "$SERVER_PID" 2> /dev/null || true
        # Give it up to 10 s to close the database cleanly, then force it.
        for _ in $(seq 1 100); do
            kill -0 "$SERVER_PID" 2> /dev/null || break
            sleep 0.1
        done
        if kill -0 "$SERVER_PID" 2> /dev/null; then
            echo "run-backend-bench: backend did not stop on SIGTERM, killing it" >&2
            kill -KILL "$SERVER_PID" 2> /dev/null || true
        fi
        wait "$SERVER_PID" 2> /dev/null || true
    fi
    rm -rf "$DATA_DIR"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Settings before the first start: lift the per-address sign-in limit so the sign-in runs are
# not answered with 429. The backend adds every other key with its default.
printf '[auth]\nsign_in_attempts_per_address=1000000\n' > "$DATA_DIR/settings.ini"

API_KEY=$(timeout 30 "$BIN" --data-dir "$DATA_DIR" --show-publishable-key)
[[ -n $API_KEY ]] || die "no publishable key"

log "starting $BIN"
"$BIN" --data-dir "$DATA_DIR" --listen 127.0.0.1:0 > "$DATA_DIR/server.out" 2> "$DATA_DIR/server.log" &
SERVER_PID=$!

PORT=""
for _ in $(seq 1 100); do # up to 10 s
    PORT=$(sed -n 's#^morvik-backend listening on http://127\.0\.0\.1:\([0-9][0-9]*\).*#\1#p' \
        "$DATA_DIR/server.out" 2> /dev/null | head -n 1)
    [[ -n $PORT ]] && break
    kill -0 "$SERVER_PID" 2> /dev/null || { cat "$DATA_DIR/server.log" >&2; die "backend exited"; }
    sleep 0.1
done
[[ -n $PORT ]] || die "backend did not report its port within 10 s"
BASE="http://127.0.0.1:$PORT"
log "backend listening on $BASE"

EMAIL="bench-user@example.com"
PASSWORD="bench-password-42"
CREDENTIALS=$(jq -cn --arg e "$EMAIL" --arg p "$PASSWORD" '{email: $e, password: $p}')

curl_json() { # method path body [token]
    local auth=()
    [[ -n ${4:-} ]] && auth=(-H "Authorization: Bearer $4")
    curl -sS --max-time 30 -X "$1" -H "apikey: $API_KEY" -H 'Content-Type: application/json' \
        "${auth[@]}" --data "$3" -w '\n%{http_code}' "$BASE$2"
}

reply=$(curl_json POST /auth/v1/signup "$CREDENTIALS")
[[ ${reply##*$'\n'} == 200 ]] || die "sign-up failed: $reply"
session=${reply%$'\n'*}
TOKEN=$(jq -r '.access_token' <<< "$session")
USER_ID=$(jq -r '.user.id' <<< "$session")
[[ -n $TOKEN && $TOKEN != null && -n $USER_ID && $USER_ID != null ]] || die "no session: $session"

reply=$(curl_json POST /rest/v1/profiles \
    "$(jq -cn --arg id "$USER_ID" --arg e "$EMAIL" '{id: $id, email: $e}')" "$TOKEN")
[[ ${reply##*$'\n'} == 201 ]] || die "profile insert failed: $reply"
log "user $USER_ID signed up, profile created"

ITEM_BODY=$(jq -cn --arg id "$USER_ID" \
    '{user_id: $id, collection: "projects", data: {title: "bench project"}}')

RESULTS=()

# run_wrk label conns method path body token
run_wrk() {
    local label=$1 conns=$2 method=$3 path=$4 body=$5 token=$6
    local threads=$((conns < 2 ? conns : 2))
    log "$label, $conns connection(s), ${DURATION}s"
    local out
    out=$(BENCH_METHOD=$method BENCH_BODY=$body BENCH_APIKEY=$API_KEY BENCH_TOKEN=$token \
        timeout $((DURATION + 30)) wrk -t "$threads" -c "$conns" -d "${DURATION}s" --timeout 10s \
        --latency -s "$LUA_SCRIPT" "$BASE$path") || die "wrk failed for $label/$conns: $out"
    local line
    line=$(grep '^BENCH_RESULT ' <<< "$out") || die "no result from wrk: $out"
    # BENCH_RESULT requests=N rps=X p50_ms=X p99_ms=X non2xx=N sockerr=N timeouts=N
    local requests rps p50 p99 non2xx sockerr timeouts
    read -r requests rps p50 p99 non2xx sockerr timeouts < <(
        sed 's/^BENCH_RESULT //; s/[a-z0-9_]*=//g' <<< "$line")
    RESULTS+=("$(printf '%-16s %5s %10s %9s %9s %9s %7s %7s' "$label" "$conns" "$rps" \
        "$p50" "$p99" "$requests" "$non2xx" "$((sockerr + timeouts))")")
    kill -0 "$SERVER_PID" 2> /dev/null || die "backend died during $label/$conns"
}

for c in 1 8 64; do
    run_wrk "profile GET" "$c" GET "/rest/v1/profiles?select=*&id=eq.$USER_ID" "" "$TOKEN"
done
for c in 1 8 64; do
    run_wrk "user_items POST" "$c" POST /rest/v1/user_items "$ITEM_BODY" "$TOKEN"
done
for c in 1 8; do
    run_wrk "sign-in POST" "$c" POST "/auth/v1/token?grant_type=password" "$CREDENTIALS" ""
done

echo
echo "morvik-backend: $BIN"
echo "wrk ${DURATION}s per run, threads = min(connections, 2), loopback 127.0.0.1"
printf '%-16s %5s %10s %9s %9s %9s %7s %7s\n' scenario conns "req/s" "p50 ms" "p99 ms" \
    requests non-2xx errors
printf '%s\n' "${RESULTS[@]}"
