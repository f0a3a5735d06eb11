#!/usr/bin/env bash
# End-to-end check: the standard JavaScript client (@supabase/supabase-js) against morvik-backend.
#
# Usage: run.sh PATH/TO/morvik-backend
#
# Installs the pinned client with `npm ci` into a work folder in the build directory (beside the
# backend's own build folder; override with MORVIK_E2E_WORK_DIR), starts the backend on a free
# loopback port with a fresh data folder, runs check.mjs against it and exits with its status.
# Exit 77 (CTest: skipped) when node or npm is missing or the npm registry cannot be reached.
set -u

SKIP=77
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

skip() {
    echo "SKIP: $*"
    exit "$SKIP"
}

die() {
    echo "FAIL: $*" >&2
    exit 1
}

[ $# -ge 1 ] || die "usage: $0 PATH/TO/morvik-backend"
backend="$1"
[ -x "$backend" ] || die "backend binary not found or not executable: $backend"
backend="$(cd "$(dirname "$backend")" && pwd)/$(basename "$backend")"

command -v node >/dev/null 2>&1 || skip "node not found on PATH"
command -v npm >/dev/null 2>&1 || skip "npm not found on PATH"
node_major="$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)"
[ "$node_major" -ge 20 ] 2>/dev/null || skip "node $(node --version 2>/dev/null) is older than 20"

# --- install the client ------------------------------------------------------------------------
# The work folder holds copies of package.json, package-lock.json and check.mjs so that Node
# resolves @supabase/supabase-js from the node_modules next to check.mjs.
work="${MORVIK_E2E_WORK_DIR:-$(dirname "$(dirname "$backend")")/e2e-supabase-js}"
mkdir -p "$work" || die "cannot create work folder $work"
cp "$here/check.mjs" "$work/check.mjs" || die "cannot copy check.mjs to $work"

if [ -d "$work/node_modules/@supabase/supabase-js" ] \
    && cmp -s "$here/package-lock.json" "$work/package-lock.json" \
    && cmp -s "$here/package.json" "$work/package.json"; then
    echo "# using installed client in $work/node_modules"
else
    cp "$here/package.json" "$here/package-lock.json" "$work/" || die "cannot copy package files to $work"
    echo "# npm ci in $work"
    npm_log="$work/npm-ci.log"
    (cd "$work" && timeout 240 npm ci --no-audit --no-fund --fetch-retries=1 --fetch-timeout=30000) >"$npm_log" 2>&1
    rc=$?
    if [ $rc -ne 0 ]; then
        cat "$npm_log"
        rm -rf "$work/node_modules" "$work/package-lock.json"
        if [ $rc -eq 124 ] || grep -Eq 'ENOTFOUND|EAI_AGAIN|ECONNREFUSED|ECONNRESET|ETIMEDOUT|ENETUNREACH|EHOSTUNREACH|ERR_SOCKET_TIMEOUT|network' "$npm_log"; then
            skip "npm ci could not reach the npm registry (exit $rc)"
        fi
        die "npm ci failed (exit $rc)"
    fi
fi

# --- start the backend ---------------------------------------------------------------------------
data_dir="$(mktemp -d "${TMPDIR:-/tmp}/morvik-e2e-data.XXXXXX")" || die "mktemp failed"
log_dir="$(mktemp -d "${TMPDIR:-/tmp}/morvik-e2e-log.XXXXXX")" || die "mktemp failed"
backend_pid=""

cleanup() {
    if [ -n "$backend_pid" ] && kill -0 "$backend_pid" 2>/dev/null; then
        kill -TERM "$backend_pid" 2>/dev/null
        wait "$backend_pid" 2>/dev/null
    fi
    rm -rf "$data_dir" "$log_dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

key="$("$backend" --data-dir "$data_dir" --show-publishable-key 2>"$log_dir/key.err" | tr -d '\r\n')"
[ -n "$key" ] || { cat "$log_dir/key.err" >&2; die "backend printed no publishable key"; }

"$backend" --data-dir "$data_dir" --listen 127.0.0.1:0 >"$log_dir/stdout" 2>"$log_dir/stderr" &
backend_pid=$!

url=""
for _ in $(seq 1 300); do
    line="$(grep -m1 -o 'listening on http://[^[:space:]]*' "$log_dir/stdout" 2>/dev/null || true)"
    if [ -n "$line" ]; then
        url="${line#listening on }"
        break
    fi
    kill -0 "$backend_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$url" ]; then
    echo "--- backend stdout"; cat "$log_dir/stdout"
    echo "--- backend stderr"; cat "$log_dir/stderr"
    die "backend did not report its address"
fi
echo "# backend at $url"

# --- run the check -------------------------------------------------------------------------------
MORVIK_URL="$url" MORVIK_KEY="$key" node "$work/check.mjs"
status=$?
if [ $status -ne 0 ]; then
    echo "--- backend stderr (last 50 lines)"
    tail -n 50 "$log_dir/stderr"
fi
exit $status
