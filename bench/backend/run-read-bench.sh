#!/usr/bin/env bash
# A learner's profile read against /health of the same backend, side by side in one run, with
# wrk on loopback. The ratio of the two rates says what a read costs beyond HTTP itself.
#
# Usage: bench/backend/run-read-bench.sh [sqlite|postgres] [path/to/morvik-backend]
#   default: sqlite, build/release/bin/morvik-backend (relative to the repository root)
#   postgres: a private PostgreSQL 15 server is started in a temporary folder (as the user
#   postgres when run as root) and removed again on exit.
# Environment:
#   BENCH_DURATION     seconds per wrk run (default 10)
#   BENCH_CONNECTIONS  connection counts (default "1 8 64")
# Prints, per connection count, requests/s of /health and of the profile read and their ratio,
# and the backend's CPU time per request of each (from /proc, so that a busy machine, which
# moves the rates, moves these less).
# Needs wrk, curl and jq.

set -euo pipefail

SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(cd "$SCRIPT_DIR/../.." && pwd)
LUA_SCRIPT="$REPO_DIR/bench/wrk-request.lua"

STORE=${1:-sqlite}
BIN=${2:-build/release/bin/morvik-backend}
[[ $BIN != /* && ! -e $BIN ]] && BIN="$REPO_DIR/$BIN"
DURATION=${BENCH_DURATION:-10}
CONNECTIONS=${BENCH_CONNECTIONS:-1 8 64}
PG_BIN=/usr/lib/postgresql/15/bin

die() { echo "run-read-bench: $*" >&2; exit 1; }
log() { echo "-- $*" >&2; }

[[ $STORE == sqlite || $STORE == postgres ]] || die "store is sqlite or postgres, not $STORE"
[[ -x $BIN ]] || die "backend binary not found or not executable: $BIN"
for tool in wrk curl jq timeout; do
    command -v "$tool" > /dev/null || die "$tool is required (Debian: apt-get install -y $tool)"
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/morvik-read-bench.XXXXXX")
chmod 755 "$WORK"
DATA_DIR="$WORK/data"
mkdir -p "$DATA_DIR"
SERVER_PID=""
PG_STARTED=""
AS_PG=()
[[ $(id -u) -eq 0 ]] && AS_PG=(runuser -u postgres --)

cleanup() {
    if [[ -n $SERVER_PID ]] && kill -0 "$SERVER_PID" 2> /dev/null; then
        kill -TERM "$SERVER_PID" 2> /dev/null || true
        wait "$SERVER_PID" 2> /dev/null || true
    fi
    if [[ -n $PG_STARTED ]]; then
        "${AS_PG[@]}" "$PG_BIN/pg_ctl" -D "$WORK/pg" -m immediate stop > /dev/null 2>&1 || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

printf '[auth]\nsign_in_attempts_per_address=1000000\n' > "$DATA_DIR/settings.ini"
if [[ $STORE == postgres ]]; then
    mkdir -p "$WORK/pg"
    [[ -n ${AS_PG[*]} ]] && chown postgres "$WORK/pg"
    log "initdb into $WORK/pg"
    "${AS_PG[@]}" "$PG_BIN/initdb" -D "$WORK/pg" -U postgres --auth=trust -E UTF8 --locale=C \
        --no-sync > "$WORK/initdb.log" 2>&1 || { cat "$WORK/initdb.log" >&2; die "initdb failed"; }
    PG_PORT=$(free_port)
    # Durable as a real deployment is: fsync and synchronous commit stay on.
    "${AS_PG[@]}" "$PG_BIN/pg_ctl" -D "$WORK/pg" -w -t 30 -l "$WORK/pg/server.log" \
        -o "-k $WORK/pg -p $PG_PORT -c listen_addresses=127.0.0.1" start > /dev/null ||
        { cat "$WORK/pg/server.log" >&2; die "postgres did not start"; }
    PG_STARTED=1
    psql -X -q -h "$WORK/pg" -p "$PG_PORT" -U postgres -c 'CREATE ROLE morvik LOGIN' \
        -c 'CREATE DATABASE morvik OWNER morvik' > /dev/null
    printf '[database]\nurl=postgresql://morvik@127.0.0.1:%s/morvik\n' "$PG_PORT" \
        >> "$DATA_DIR/settings.ini"
fi

API_KEY=$(timeout 30 "$BIN" --data-dir "$DATA_DIR" --show-publishable-key)
[[ -n $API_KEY ]] || die "no publishable key"
"$BIN" --data-dir "$DATA_DIR" --listen 127.0.0.1:0 > "$WORK/server.out" 2> /dev/null &
SERVER_PID=$!
PORT=""
for _ in $(seq 1 300); do
    PORT=$(sed -n 's#^morvik-backend listening on http://127\.0\.0\.1:\([0-9]*\).*#\1#p' \
        "$WORK/server.out" | head -n 1)
    [[ -n $PORT ]] && break
    kill -0 "$SERVER_PID" 2> /dev/null || die "backend exited"
    sleep 0.1
done
[[ -n $PORT ]] || die "backend did not report its port"
BASE="http://127.0.0.1:$PORT"

session=$(curl -sS -X POST -H "apikey: $API_KEY" -H 'Content-Type: application/json' \
    --data '{"email":"reader@example.org","password":"bench-password-42"}' \
    "$BASE/auth/v1/signup")
TOKEN=$(jq -r '.access_token' <<< "$session")
USER_ID=$(jq -r '.user.id' <<< "$session")
[[ -n $TOKEN && $TOKEN != null ]] || die "no session: $session"
status=$(curl -sS -o /dev/null -w '%{http_code}' -X POST -H "apikey: $API_KEY" \
    -H "Authorization: Bearer $TOKEN" -H 'Content-Type: application/json' \
    --data "$(jq -cn --arg id "$USER_ID" '{id: $id, email: "reader@example.org", name: "Lena",
        progress: {"topics": {"fotografie": 3}}, recent_topics: ["Fotografie", "Spanisch"]}')" \
    "$BASE/rest/v1/profiles")
[[ $status == 201 ]] || die "profile insert answered $status"
PROFILE="/rest/v1/profiles?select=*&id=eq.$USER_ID"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$SERVER_PID/stat"; }
TICK_US=$((1000000 / $(getconf CLK_TCK)))

rate() { # path conns token -> "requests/s cpu-us-per-request"
    local conns=$2 threads=$(($2 < 2 ? $2 : 2)) out before after
    before=$(cpu_ticks)
    out=$(BENCH_METHOD=GET BENCH_APIKEY=$API_KEY BENCH_TOKEN=$3 \
        timeout $((DURATION + 30)) wrk -t "$threads" -c "$conns" -d "${DURATION}s" \
        --timeout 10s -s "$LUA_SCRIPT" "$BASE$1") || die "wrk failed: $out"
    local line
    line=$(grep '^BENCH_RESULT ' <<< "$out")
    after=$(cpu_ticks)
    [[ $line == *" non2xx=0 "* ]] || die "answers other than 2xx: $line"
    local requests rps
    requests=$(sed 's/.* requests=\([0-9]*\) .*/\1/' <<< "$line")
    rps=$(sed 's/.* rps=\([0-9.]*\) .*/\1/' <<< "$line")
    echo "$rps $(awk -v t=$((after - before)) -v u=$TICK_US -v n="$requests" \
        'BEGIN { printf "%.1f", t * u / n }')"
}

echo "morvik-backend on $STORE: $BIN"
echo "wrk ${DURATION}s per run, threads = min(connections, 2), loopback 127.0.0.1"
printf '%6s %14s %14s %7s %13s %13s %9s\n' conns "/health req/s" "profile req/s" ratio \
    "/health cpu" "profile cpu" "cpu ratio"
for c in $CONNECTIONS; do
    read -r health health_cpu < <(rate /health "$c" "")
    read -r profile profile_cpu < <(rate "$PROFILE" "$c" "$TOKEN")
    printf '%6s %14s %14s %7s %11sus %11sus %9s\n' "$c" "$health" "$profile" \
        "$(awk -v p="$profile" -v h="$health" 'BEGIN { printf "%.2f", p / h }')" \
        "$health_cpu" "$profile_cpu" \
        "$(awk -v p="$profile_cpu" -v h="$health_cpu" 'BEGIN { printf "%.2f", h / p }')"
done
