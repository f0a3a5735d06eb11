#!/usr/bin/env bash
# Startup benchmark: morvik-learning against a bare Qt Quick window (bench-bare-window), under
# Xvfb, with the default scene graph and with QT_QUICK_BACKEND=software; and two scenarios of
# the app alone: signing in from the login page, and a start with a kept session.
#
# Usage: bench/startup/run-startup-bench.sh [BIN_DIR]
#   BIN_DIR holds morvik-learning, morvik-backend, bench-bare-window and the frame probe
#   bench-plugins/generic/libbenchframeprobe.so (default: build/release/bin, relative to the
#   repository root)
# Environment:
#   BENCH_RUNS        measured runs per program and setting (default 7)
#   BENCH_HOLD        seconds each program keeps running after its first frame (default 2)
#   BENCH_TIMEOUT     seconds to wait for a first frame before a run counts as failed (default 30)
#   BENCH_CHECK_RUNS  app runs under strace for the backend-order check (default 3, 0 = none)
#   BENCH_CACHE       cold (default): every run on an empty cache folder, as at the very first
#                     start; warm: each program keeps its cache folder (Qt's and Mesa's shader
#                     caches) from its warm-up run on, as at every later start
#   BENCH_SCENARIOS   which scenarios, of: start (the fresh start to the login page, against the
#                     bare window), login (from the login page, signing in until the projects
#                     page shows), signed-in (a start with a kept session until the projects page
#                     shows); default: all three
#   BENCH_COURSES     courses of the seeded learner, 1 to 5 (default 3)
#   BENCH_SETTLE      seconds the login page stays idle, once the backend listens, before the
#                     sign-in is typed (default 1)
#   BENCH_PROBE_DIR   the folder holding generic/libbenchframeprobe.so (default
#                     BIN_DIR/bench-plugins); the probe uses Qt only, so one built here also
#                     times a build of another commit that has none
#
# Each run starts the program on a fresh HOME/XDG folder (no stored session, so the app's first
# page is the login), takes the time from the exec to the end of the first rendered frame from
# Qt's scene-graph timing log, keeps it BENCH_HOLD s more, reads its peak resident memory
# (VmHWM), then stops it with SIGTERM (SIGKILL after 5 s) and checks that no morvik-backend of
# that run survives. The login and signed-in scenarios seed a learner through the backend's HTTP
# API, type the sign-in with xdotool and time the frames that show the page with the frame
# probe (frame_probe.cpp), loaded into the unchanged app as a Qt plug-in.
# bench/startup/README.md describes the method and the results.
# Needs xvfb-run (package xvfb), strace for the backend-order check, xdotool and python3 for
# the login and signed-in scenarios, GNU coreutils and awk.
# Progress goes to stderr, the report to stdout.

set -euo pipefail

SCRIPT_PATH=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
REPO_DIR=$(cd "$(dirname "$SCRIPT_PATH")/../.." && pwd)

BIN_DIR=${1:-build/release/bin}
if [[ $BIN_DIR != /* && ! -d $BIN_DIR ]]; then
    BIN_DIR="$REPO_DIR/$BIN_DIR"
fi
BIN_DIR=$(cd "$BIN_DIR" 2> /dev/null && pwd) || { echo "run-startup-bench: no folder $1" >&2; exit 1; }
RUNS=${BENCH_RUNS:-7}
HOLD=${BENCH_HOLD:-2}
FRAME_TIMEOUT=${BENCH_TIMEOUT:-30}
CHECK_RUNS=${BENCH_CHECK_RUNS:-3}
CACHE_MODE=${BENCH_CACHE:-cold}
[[ $CACHE_MODE == cold || $CACHE_MODE == warm ]] || { echo "run-startup-bench: BENCH_CACHE is cold or warm" >&2; exit 1; }
SCENARIOS=" ${BENCH_SCENARIOS:-start login signed-in} "
SCENARIOS=${SCENARIOS//,/ }
COURSES=${BENCH_COURSES:-3}
SETTLE=${BENCH_SETTLE:-1}

die() { echo "run-startup-bench: $*" >&2; exit 1; }
log() { echo "-- $*" >&2; }

for v in RUNS HOLD FRAME_TIMEOUT CHECK_RUNS COURSES SETTLE; do
    [[ ${!v} =~ ^[0-9]+$ ]] || die "$v must be a whole number"
done
((RUNS > 0)) || die "BENCH_RUNS must be at least 1"
((FRAME_TIMEOUT > 0)) || die "BENCH_TIMEOUT must be at least 1"
((COURSES > 0 && COURSES <= 5)) || die "BENCH_COURSES must be 1 to 5 (the course cards the window shows)"
scenario() { [[ $SCENARIOS == *" $1 "* ]]; }
for word in $SCENARIOS; do
    [[ $word == start || $word == login || $word == signed-in ]] ||
        die "unknown scenario in BENCH_SCENARIOS: $word (start, login, signed-in)"
done
[[ -n ${SCENARIOS// /} ]] || die "BENCH_SCENARIOS names no scenario"
# The signed-in start begins where a sign-in left the app, so it needs the login's runs too.
SIGNING_IN=0
if scenario login || scenario signed-in; then SIGNING_IN=1; fi

APP="$BIN_DIR/morvik-learning"
BACKEND="$BIN_DIR/morvik-backend"
BARE="$BIN_DIR/bench-bare-window"
PROBE_DIR=${BENCH_PROBE_DIR:-$BIN_DIR/bench-plugins}
SEED="$(dirname "$SCRIPT_PATH")/seed_learner.py"
for b in "$APP" "$BACKEND" "$BARE"; do
    [[ -x $b ]] || die "not found or not executable: $b (build with: cmake --preset release &&" \
        "cmake --build --preset release --target morvik-learning morvik-backend bench-bare-window)"
done
if ((SIGNING_IN)); then
    [[ -f $PROBE_DIR/generic/libbenchframeprobe.so ]] || die "no frame probe in $PROBE_DIR/generic" \
        "(built with bench-bare-window; or: cmake --build --preset release --target bench-frame-probe)"
fi

# --- Outer part: start one Xvfb for the whole run, bounded in time -----------------------------
if [[ -z ${MORVIK_STARTUP_BENCH_INNER:-} ]]; then
    for tool in xvfb-run timeout awk date pgrep; do
        command -v "$tool" > /dev/null || die "$tool is required (Debian: xvfb, coreutils, gawk, procps)"
    done
    if ((SIGNING_IN)); then
        for tool in xdotool python3; do
            command -v "$tool" > /dev/null || die "$tool is required for the login and signed-in" \
                "scenarios (Debian: xdotool, python3; or BENCH_SCENARIOS=start)"
        done
    fi
    # Worst case per run: the frame timeout, the hold, 5 s for SIGTERM and 5 s for survivors.
    per_run=$((FRAME_TIMEOUT + HOLD + 12))
    starts=0
    if scenario start; then starts=$((2 * 2 * (RUNS + 1) + CHECK_RUNS)); fi
    # A sign-in: the login page, the backend, the settle time, typing (at most 4 x 10 s) and
    # the projects page; a signed-in start: the page and the courses.
    per_login=$((3 * FRAME_TIMEOUT + SETTLE + 40 + HOLD + 12))
    per_signed=$((2 * FRAME_TIMEOUT + HOLD + 12))
    limit=$((starts * per_run + RUNS * 15 + 60))
    if ((SIGNING_IN)); then limit=$((limit + 2 * (RUNS + 1) * (per_login + per_signed) + 100)); fi
    log "under Xvfb 1200x800x24, at most ${limit}s"
    export MORVIK_STARTUP_BENCH_INNER=1
    exec timeout --kill-after=15 "$limit" \
        xvfb-run -a -s "-screen 0 1200x800x24" "$SCRIPT_PATH" "$BIN_DIR"
fi

# --- Inner part: runs with DISPLAY set by xvfb-run --------------------------------------------
[[ -n ${DISPLAY:-} ]] || die "no DISPLAY inside xvfb-run"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/morvik-startup.XXXXXX")
CURRENT_PID=""

# Ends the program of the current run and anything started with this run's folders (the
# backend gets its data folder on its command line), then removes the folders.
cleanup() {
    if [[ -n $CURRENT_PID ]] && kill -0 "$CURRENT_PID" 2> /dev/null; then
        kill -KILL "$CURRENT_PID" 2> /dev/null || true
        wait "$CURRENT_PID" 2> /dev/null || true
    fi
    local left
    mapfile -t left < <(pgrep -f -- "$WORK/" || true)
    if ((${#left[@]})); then
        echo "run-startup-bench: ending leftover processes ${left[*]}" >&2
        kill -KILL "${left[@]}" 2> /dev/null || true
    fi
    if [[ -n ${SLEEP_FD:-} ]]; then exec {SLEEP_FD}>&-; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A FIFO that never receives data: 'read -t' on it sleeps without starting a process, so polling
# the log takes no CPU from the program being measured.
mkfifo "$WORK/sleep.fifo"
exec {SLEEP_FD}<> "$WORK/sleep.fifo"
nap() { read -r -t "$1" -u "$SLEEP_FD" _ || true; }

# Milliseconds between two EPOCHREALTIME-style stamps (seconds with a fraction).
ms_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) * 1000 }'; }

# Qt prints the local wall-clock time with milliseconds; turn it into epoch seconds.
stamp_to_epoch() { date -d "$1" +%s.%N; }

# What Qt logs: warnings and errors as usual, and of the debug output only the scene graph's
# timing categories; each line starts with a wall-clock stamp with milliseconds.
QT_RULES="*.debug=false"$'\n'"*.info=false"$'\n'"qt.scenegraph.time.renderer.debug=true"
QT_RULES+=$'\n'"qt.scenegraph.time.renderloop.debug=true"
QT_PATTERN="%{time yyyy-MM-dd HH:mm:ss.zzz}|%{category}|%{message}"

# Sets up a fresh home for one run in folder $1 and exports it with the Qt variables.
# Setting: $2 = default | software; $3 the program (bare | app), whose cache folder a warm run
# keeps.
prepare_env() {
    local dir=$1 setting=$2 name=${3:-}
    mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/runtime"
    chmod 700 "$dir/runtime"
    export HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
    export XDG_RUNTIME_DIR="$dir/runtime"
    if [[ $CACHE_MODE == warm && -n $name ]]; then
        mkdir -p "$WORK/cache-$setting-$name"
        export XDG_CACHE_HOME="$WORK/cache-$setting-$name"
    else
        unset XDG_CACHE_HOME
    fi
    # No session bus: the app keeps its (here absent) session in a file instead of the keychain.
    unset DBUS_SESSION_BUS_ADDRESS
    export QT_LOGGING_RULES="$QT_RULES" QT_MESSAGE_PATTERN="$QT_PATTERN"
    unset QT_QUICK_BACKEND QSG_RHI_BACKEND QSG_INFO
    if [[ $setting == software ]]; then
        export QT_QUICK_BACKEND=software
    fi
}

# True while pid $1 runs (a zombie child of ours that was not reaped yet counts as ended).
alive() {
    local _pid _comm state
    kill -0 "$1" 2> /dev/null || return 1
    read -r _pid _comm state _ 2> /dev/null < "/proc/$1/stat" || return 1
    [[ $state != Z ]]
}

# Reads the Qt log $1 as it grows until the first frame: the first line of
# qt.scenegraph.time.renderloop that says "rendered" after the first line of
# qt.scenegraph.time.renderer (the threaded loop first logs "frame rendered in 0ms" for a
# frame it skipped because the window was not ready; the renderer line rules that one out).
# Prints the wall-clock stamp of that line. Fails when pid $2 ends or the timeout passes.
# Only shell builtins run while the program starts, so the polling takes next to no CPU.
wait_first_frame() {
    local file=$1 pid=$2 deadline fd line="" part rendered=0 stamp category message k
    deadline=$((${EPOCHREALTIME%.*} + FRAME_TIMEOUT))
    for ((k = 0; k < 100; k++)); do [[ -e $file ]] && break; nap 0.01; done
    exec {fd}< "$file"
    while :; do
        if IFS= read -r part <&"$fd"; then
            line+=$part
            IFS='|' read -r stamp category message <<< "$line"
            line=""
            case $category in
            qt.scenegraph.time.renderer) rendered=1 ;;
            qt.scenegraph.time.renderloop)
                if ((rendered)) && [[ $message == *[Rr]endered* ]]; then
                    exec {fd}<&-
                    printf '%s\n' "$stamp"
                    return 0
                fi
                ;;
            esac
        else
            line+=$part # a line still being written
            if ! alive "$pid"; then
                exec {fd}<&-
                return 1
            fi
            if [[ ${EPOCHREALTIME%.*} -ge $deadline ]]; then
                exec {fd}<&-
                return 2
            fi
            nap 0.02
        fi
    done
}

# VmHWM (peak resident set) of pid $1 in kB, or empty.
vm_hwm() {
    local key value _unit
    while read -r key value _unit; do
        [[ $key == VmHWM: ]] && { echo "$value"; return 0; }
    done 2> /dev/null < "/proc/$1/status" || true
}

# SIGTERM, up to 5 s, then SIGKILL; reaps the process.
stop_pid() {
    local pid=$1
    kill -TERM "$pid" 2> /dev/null || true
    for _ in $(seq 1 50); do
        alive "$pid" || break
        nap 0.1
    done
    if alive "$pid"; then
        log "pid $pid did not stop on SIGTERM within 5 s, killing it"
        kill -KILL "$pid" 2> /dev/null || true
    fi
    wait "$pid" 2> /dev/null || true
}

SURVIVORS=0
# Waits up to 5 s for every process started with folder $1 on its command line (the app's
# backend: --data-dir <folder>/data/...) to end after the app ended, then kills any left.
check_survivors() {
    local dir=$1 left=()
    for _ in $(seq 1 50); do
        mapfile -t left < <(pgrep -f -- "$dir/" || true)
        ((${#left[@]})) || return 0
        nap 0.1
    done
    log "SURVIVOR after the app ended: $(ps -o pid=,args= -p "$(IFS=,; echo "${left[*]}")" || true)"
    SURVIVORS=$((SURVIVORS + ${#left[@]}))
    kill -KILL "${left[@]}" 2> /dev/null || true
}

CLK_TCK=$(getconf CLK_TCK)
# Start time of pid $1 in clock ticks since boot (field 22 of /proc/PID/stat; the name field
# holds no spaces for our programs).
start_ticks() { awk '{ print $22 }' "/proc/$1/stat" 2> /dev/null; }

RESULTS="$WORK/results.tsv" # setting program run frame_ms hwm_kb backend_hwm_kb server_start_ms
: > "$RESULTS"
FAILED=0

# One measured run: $1 setting, $2 program name (bare | app), $3 run label ("warm-up" or a number).
run_once() {
    local setting=$1 name=$2 label=$3 exe dir t0 stamp frame frame_ms hwm bpid bhwm rc sstart=""
    case $name in bare) exe=$BARE ;; app) exe=$APP ;; esac
    dir=$(mktemp -d "$WORK/run.XXXXXX")
    (
        prepare_env "$dir" "$setting" "$name"
        printf '%s\n' "$EPOCHREALTIME" > "$dir/t0"
        exec "$exe" > "$dir/stdout" 2> "$dir/qt.log"
    ) &
    CURRENT_PID=$!
    rc=0
    stamp=$(wait_first_frame "$dir/qt.log" "$CURRENT_PID") || rc=$?
    if ((rc != 0)); then
        if ((rc == 1)); then log "$setting/$name $label: exited before a first frame"; else
            log "$setting/$name $label: no first frame within ${FRAME_TIMEOUT}s"; fi
        tail -n 20 "$dir/qt.log" >&2 || true
        FAILED=$((FAILED + 1))
        stop_pid "$CURRENT_PID"
        CURRENT_PID=""
        check_survivors "$dir"
        return 0
    fi
    frame=$(stamp_to_epoch "$stamp")
    t0=$(< "$dir/t0")
    frame_ms=$(ms_between "$t0" "$frame")
    sleep "$HOLD"
    hwm=$(vm_hwm "$CURRENT_PID")
    bhwm=""
    if [[ $name == app ]]; then
        bpid=$(pgrep -P "$CURRENT_PID" -x morvik-backend | head -n 1 || true)
        if [[ -n $bpid ]]; then
            bhwm=$(vm_hwm "$bpid")
            # When the backend server (the app's second backend process) started, in ms after
            # the app, at the kernel's clock-tick resolution (CLK_TCK, usually 10 ms).
            local a b
            a=$(start_ticks "$CURRENT_PID")
            b=$(start_ticks "$bpid")
            [[ -n $a && -n $b ]] && sstart=$(((b - a) * 1000 / CLK_TCK))
        fi
        [[ -n $bpid ]] || log "$setting/app $label: no morvik-backend child running after ${HOLD}s"
    fi
    stop_pid "$CURRENT_PID"
    CURRENT_PID=""
    check_survivors "$dir"
    log "$(printf '%-8s %-4s %-7s first frame %7.1f ms  VmHWM %6s kB%s' "$setting" "$name" \
        "$label" "$frame_ms" "${hwm:-?}" "${bhwm:+  backend VmHWM $bhwm kB}")${sstart:+, server started at $sstart ms}"
    if [[ $label != warm-up ]]; then
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$setting" "$name" "$label" "$frame_ms" "${hwm:-}" \
            "${bhwm:-}" "$sstart" >> "$RESULTS"
    fi
    rm -rf "$dir"
}

# --- Signing in and the signed-in start ------------------------------------------------------
EMAIL="mara@example.org"
PASSWORD="bench-secret-1"
APP_DATA=data/Morvik/morvik_learning # under a run folder: the app's data (XDG_DATA_HOME/...)
# Where the frame probe looks (frame_probe.cpp): the login page's e-mail field; the projects
# page's greeting (a text, so shown once it says "Hey <name>"); its course cards, all of them.
PROBE_ITEMS="login=LoginPage.email page=ProjectsPage.greeting courses=ProjectsPage.project*$COURSES"
SCEN_TSV="$WORK/scenarios.tsv" # setting scenario run first_ms page_ms courses_ms hwm_kb server_ms
: > "$SCEN_TSV"

# The learner and the courses, stored once through the backend's HTTP API; every login run
# starts on a copy of this backend folder.
SEEDED="$WORK/seeded/backend"
seed_learner() {
    log "seeding a learner with $COURSES courses through the backend's HTTP API"
    SIGN_IN_MS=$(timeout --kill-after=5 60 python3 "$SEED" "$BACKEND" "$SEEDED" "$EMAIL" "$PASSWORD" \
        "$COURSES") || die "seeding the learner failed"
    log "password sign-in requests to the backend alone (ms): $SIGN_IN_MS"
}
SIGN_IN_MS=""

# Waits until the probe log $1 of pid $2 has a line "<stamp> shown <label $3>" (or "<stamp> $3"
# for "frame") and prints the stamp. Fails (1) when the pid ends, (2) at the deadline $4
# (epoch seconds). The log is a few lines long; it is read again on every look.
wait_probe() {
    local file=$1 pid=$2 want=$3 deadline=$4 stamp kind label _rest
    while :; do
        if [[ -e $file ]]; then
            while read -r stamp kind label _rest; do
                if [[ $kind == shown && $label == "$want" ]] || [[ $want == frame && $kind == frame ]]; then
                    printf '%s\n' "$stamp"
                    return 0
                fi
            done < "$file"
        fi
        alive "$pid" || return 1
        [[ ${EPOCHREALTIME%.*} -lt $deadline ]] || return 2
        nap 0.02
    done
}

# The stamp of the last "key Return" line before stamp $2 in probe log $1.
last_return_before() {
    local file=$1 limit=$2 stamp kind _rest found=""
    while read -r stamp kind _rest; do
        [[ $kind == key ]] && awk -v a="$stamp" -v b="$limit" 'BEGIN { exit !(a < b) }' && found=$stamp
    done < "$file"
    [[ -n $found ]] && printf '%s\n' "$found"
}

# Starts the app in run folder $1 ($2 setting, $3 cache name) with the probe; sets CURRENT_PID.
start_probed_app() {
    local dir=$1 setting=$2 name=$3
    (
        prepare_env "$dir" "$setting" "$name"
        export QT_PLUGIN_PATH="$PROBE_DIR" QT_QPA_GENERIC_PLUGINS=benchframeprobe
        export BENCH_PROBE_LOG="$dir/probe.log" BENCH_PROBE_ITEMS="$PROBE_ITEMS"
        unset BENCH_PROBE_GRAB
        printf '%s\n' "$EPOCHREALTIME" > "$dir/t0"
        exec "$APP" > "$dir/stdout" 2> "$dir/qt.log"
    ) &
    CURRENT_PID=$!
}

# Ends a scenario run that failed: says why ($1 what, $2 run folder), stops the app.
fail_run() {
    log "$1"
    tail -n 20 "$2/qt.log" >&2 || true
    [[ -e $2/probe.log ]] && sed 's/^/   probe: /' "$2/probe.log" >&2
    FAILED=$((FAILED + 1))
    stop_pid "$CURRENT_PID"
    CURRENT_PID=""
    check_survivors "$2"
    rm -rf "$2"
}

# Typed into the app's window (pid $1) as a keyboard user would: a Tab to the e-mail field (the
# window opens with the keyboard focus on no field), the address, Return (on to the password),
# the password, Return (signs in). Each step is bounded.
type_sign_in() {
    local pid=$1 window
    window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$pid" 2> /dev/null | head -n 1) || true
    [[ -n $window ]] || return 1
    timeout 10 xdotool windowfocus --sync "$window" &&
        timeout 10 xdotool key Tab &&
        timeout 10 xdotool type --delay 15 "$EMAIL" &&
        timeout 10 xdotool key Return &&
        timeout 10 xdotool type --delay 15 "$PASSWORD" &&
        timeout 10 xdotool key Return
}

# One sign-in: $1 setting, $2 run label. The app starts on a copy of the seeded backend, shows
# the login; once its backend listens and BENCH_SETTLE s passed, the sign-in is typed. Measured:
# from the Return that signs in (as the app received it) to the swap of the first frame showing
# the projects page, and to the first showing all the courses. The warm-up run's folder becomes
# the kept session of the signed-in starts (TEMPLATE).
TEMPLATE=""
run_login() {
    local setting=$1 label=$2 dir deadline stamp page courses t_key hwm rc
    dir=$(mktemp -d "$WORK/run.XXXXXX")
    mkdir -p "$dir/$APP_DATA"
    cp -a "$SEEDED" "$dir/$APP_DATA/backend"
    start_probed_app "$dir" "$setting" login
    deadline=$((${EPOCHREALTIME%.*} + FRAME_TIMEOUT))
    rc=0
    wait_probe "$dir/probe.log" "$CURRENT_PID" login "$deadline" > /dev/null || rc=$?
    ((rc == 0)) || { fail_run "$setting/login $label: no login page (rc $rc)" "$dir"; return 0; }
    # The backend starts after the first frame; signing in before it listens would time its
    # start too.
    deadline=$((${EPOCHREALTIME%.*} + FRAME_TIMEOUT))
    until [[ -s $dir/$APP_DATA/backend/backend.address ]]; do
        if ! alive "$CURRENT_PID" || [[ ${EPOCHREALTIME%.*} -ge $deadline ]]; then
            fail_run "$setting/login $label: the app's backend did not listen within ${FRAME_TIMEOUT}s" "$dir"
            return 0
        fi
        nap 0.05
    done
    sleep "$SETTLE"
    type_sign_in "$CURRENT_PID" || { fail_run "$setting/login $label: typing the sign-in failed" "$dir"; return 0; }
    deadline=$((${EPOCHREALTIME%.*} + FRAME_TIMEOUT))
    rc=0
    page=$(wait_probe "$dir/probe.log" "$CURRENT_PID" page "$deadline") || rc=$?
    ((rc == 0)) && { courses=$(wait_probe "$dir/probe.log" "$CURRENT_PID" courses "$deadline") || rc=$?; }
    ((rc == 0)) || { fail_run "$setting/login $label: the projects page or its courses did not show within ${FRAME_TIMEOUT}s of the sign-in (rc $rc)" "$dir"; return 0; }
    t_key=$(last_return_before "$dir/probe.log" "$page") || { fail_run "$setting/login $label: no Return key seen" "$dir"; return 0; }
    sleep "$HOLD"
    hwm=$(vm_hwm "$CURRENT_PID")
    stop_pid "$CURRENT_PID"
    CURRENT_PID=""
    check_survivors "$dir"
    local page_ms courses_ms
    page_ms=$(ms_between "$t_key" "$page")
    courses_ms=$(ms_between "$t_key" "$courses")
    log "$(printf '%-8s %-9s %-7s sign-in to projects page %7.1f ms, to its courses %7.1f ms  VmHWM %6s kB' \
        "$setting" login "$label" "$page_ms" "$courses_ms" "${hwm:-?}")"
    if [[ $label == warm-up ]]; then
        [[ -s $dir/$APP_DATA/session.json ]] || die "the sign-in kept no session ($dir/$APP_DATA/session.json)"
        # What a learner's later start finds: the session, the preferences, the backend's data;
        # not the caches (BENCH_CACHE decides those) and not the last server's address.
        TEMPLATE="$WORK/template-$setting"
        rm -rf "$TEMPLATE"
        mkdir -p "$TEMPLATE"
        cp -a "$dir/config" "$dir/data" "$TEMPLATE/"
        mkdir -p "$TEMPLATE/home"
        rm -f "$TEMPLATE/$APP_DATA/backend/backend.address"
    else
        printf '%s\t%s\t%s\t\t%s\t%s\t%s\t\n' "$setting" login "$label" "$page_ms" "$courses_ms" \
            "${hwm:-}" >> "$SCEN_TSV"
    fi
    rm -rf "$dir"
}

# One start with a kept session: $1 setting, $2 run label. The app starts on a copy of
# TEMPLATE (signed in before, with the courses); measured from its exec to the swap of its
# first frame (the splash while the profile loads), of the first frame showing the projects
# page, and of the first showing all the courses.
run_signed_in() {
    local setting=$1 label=$2 dir deadline t0 first page courses hwm rc bpid a b sstart=""
    dir=$(mktemp -d "$WORK/run.XXXXXX")
    cp -a "$TEMPLATE/config" "$TEMPLATE/data" "$TEMPLATE/home" "$dir/"
    start_probed_app "$dir" "$setting" signed-in
    deadline=$((${EPOCHREALTIME%.*} + FRAME_TIMEOUT))
    rc=0
    first=$(wait_probe "$dir/probe.log" "$CURRENT_PID" frame "$deadline") || rc=$?
    ((rc == 0)) && { page=$(wait_probe "$dir/probe.log" "$CURRENT_PID" page "$deadline") || rc=$?; }
    ((rc == 0)) && { courses=$(wait_probe "$dir/probe.log" "$CURRENT_PID" courses "$deadline") || rc=$?; }
    ((rc == 0)) || { fail_run "$setting/signed-in $label: no first frame, projects page or courses within ${FRAME_TIMEOUT}s (rc $rc)" "$dir"; return 0; }
    if grep -q ' shown login ' "$dir/probe.log"; then
        fail_run "$setting/signed-in $label: the login page showed: the kept session was not taken" "$dir"
        return 0
    fi
    sleep "$HOLD"
    hwm=$(vm_hwm "$CURRENT_PID")
    bpid=$(pgrep -P "$CURRENT_PID" -x morvik-backend | head -n 1 || true)
    if [[ -n $bpid ]]; then
        a=$(start_ticks "$CURRENT_PID")
        b=$(start_ticks "$bpid")
        [[ -n $a && -n $b ]] && sstart=$(((b - a) * 1000 / CLK_TCK))
    fi
    stop_pid "$CURRENT_PID"
    CURRENT_PID=""
    check_survivors "$dir"
    t0=$(< "$dir/t0")
    local first_ms page_ms courses_ms
    first_ms=$(ms_between "$t0" "$first")
    page_ms=$(ms_between "$t0" "$page")
    courses_ms=$(ms_between "$t0" "$courses")
    log "$(printf '%-8s %-9s %-7s first frame %7.1f ms, projects page %7.1f ms, its courses %7.1f ms  VmHWM %6s kB' \
        "$setting" signed-in "$label" "$first_ms" "$page_ms" "$courses_ms" "${hwm:-?}")${sstart:+, server started at $sstart ms}"
    if [[ $label != warm-up ]]; then
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$setting" signed-in "$label" "$first_ms" \
            "$page_ms" "$courses_ms" "${hwm:-}" "$sstart" >> "$SCEN_TSV"
    fi
    rm -rf "$dir"
}

# --- The measured runs ---------------------------------------------------------------------
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
((SIGNING_IN)) && seed_learner
for setting in default software; do
    log "setting: $setting"
    # One run of each first, not counted: it fills the file cache (libraries, fonts, QML); the
    # login's makes the kept session of the signed-in starts.
    if scenario start; then
        run_once "$setting" bare warm-up
        run_once "$setting" app warm-up
    fi
    if ((SIGNING_IN)); then
        TEMPLATE=""
        run_login "$setting" warm-up
        [[ -n $TEMPLATE ]] || die "$setting: the warm-up sign-in failed, so there is no kept session"
        scenario signed-in && run_signed_in "$setting" warm-up
    fi
    # Alternating, so that slow drifts of the machine hit all programs and scenarios alike.
    for i in $(seq 1 "$RUNS"); do
        if scenario start; then
            run_once "$setting" bare "$i"
            run_once "$setting" app "$i"
        fi
        scenario login && run_login "$setting" "$i"
        scenario signed-in && run_signed_in "$setting" "$i"
    done
done

# --- The backend on its own: what the app starts at a fresh start ----------------------------
# The key step (--show-publishable-key on an empty folder, which also writes settings.ini and
# jwt_secret), then the server until its first stdout line ("listening on ...").
BACKEND_TSV="$WORK/backend.tsv" # key_ms listen_ms
: > "$BACKEND_TSV"
BACKEND_RUNS=0
scenario start && BACKEND_RUNS=$RUNS
((BACKEND_RUNS == 0)) || log "morvik-backend alone, $BACKEND_RUNS fresh starts"
for i in $(seq 1 "$BACKEND_RUNS"); do
    dir=$(mktemp -d "$WORK/backend.XXXXXX")
    t0=$EPOCHREALTIME
    timeout 30 "$BACKEND" --data-dir "$dir/data" --show-publishable-key > /dev/null 2>&1 ||
        die "morvik-backend --show-publishable-key failed"
    t1=$EPOCHREALTIME
    mkfifo "$dir/out"
    ("$BACKEND" --data-dir "$dir/data" --listen 127.0.0.1:0 > "$dir/out" 2> /dev/null) &
    CURRENT_PID=$!
    exec {bfd}< "$dir/out"
    read -r -t 30 -u "$bfd" first || die "morvik-backend printed no listening line within 30 s"
    t2=$EPOCHREALTIME
    [[ $first == *listening* ]] || die "unexpected first line of morvik-backend: $first"
    stop_pid "$CURRENT_PID"
    CURRENT_PID=""
    exec {bfd}<&-
    printf '%s\t%s\n' "$(ms_between "$t0" "$t1")" "$(ms_between "$t1" "$t2")" >> "$BACKEND_TSV"
    log "backend $i: key step $(ms_between "$t0" "$t1") ms, server to listening $(ms_between "$t1" "$t2") ms"
    rm -rf "$dir"
done

# --- Backend-order check: when does the app's backend start and listen? ----------------------
# strace (seccomp filter: only execve and listen stop the tracee) records the wall-clock time of
# the app's exec, the backend's two execs and the server's listen(); the first frame comes from
# the same Qt log as above. strace slows the start a little, so these runs are not in the table.
ORDER_TSV="$WORK/order.tsv" # frame_ms key_exec_ms server_exec_ms listen_ms
: > "$ORDER_TSV"
scenario start || CHECK_RUNS=0
if ((CHECK_RUNS > 0)) && ! command -v strace > /dev/null; then
    log "strace not found (apt-get install -y strace): backend-order check skipped"
    CHECK_RUNS=0
fi
for i in $(seq 1 "$CHECK_RUNS"); do
    dir=$(mktemp -d "$WORK/order.XXXXXX")
    (
        prepare_env "$dir" default
        exec strace -f -qq -ttt --seccomp-bpf -e trace=execve,listen -e signal=none \
            -o "$dir/strace.txt" "$APP" > "$dir/stdout" 2> "$dir/qt.log"
    ) &
    tracer=$!
    app_pid=""
    for _ in $(seq 1 100); do
        app_pid=$(pgrep -P "$tracer" -x morvik-learning | head -n 1 || true)
        [[ -n $app_pid ]] && break
        nap 0.02
    done
    [[ -n $app_pid ]] || { stop_pid "$tracer"; die "strace did not start morvik-learning"; }
    CURRENT_PID=$tracer
    if stamp=$(wait_first_frame "$dir/qt.log" "$app_pid"); then
        sleep "$HOLD"
        stop_pid "$app_pid" # strace ends with its tracees
        stop_pid "$tracer"
        CURRENT_PID=""
        check_survivors "$dir"
        frame=$(stamp_to_epoch "$stamp")
        # strace lines: PID EPOCH.USEC execve("path", ...) / listen(fd, n) = 0
        read -r t_app t_key t_server t_listen < <(awk -v backend="$BACKEND" '
            $3 ~ /^execve\(/ && app == "" { app = $2 }
            $3 ~ /^execve\(/ && index($0, "\"" backend "\"") && index($0, "--show-publishable-key") && key == "" { key = $2 }
            $3 ~ /^execve\(/ && index($0, "\"" backend "\"") && index($0, "--listen") && server == "" { server = $2; spid = $1 }
            $3 ~ /^listen\(/ && server != "" && listen == "" { listen = $2 }
            END { print (app ? app : "-"), (key ? key : "-"), (server ? server : "-"), (listen ? listen : "-") }
        ' "$dir/strace.txt")
        rel() { if [[ $1 == - ]]; then echo -; else ms_between "$t_app" "$1"; fi; }
        printf '%s\t%s\t%s\t%s\n' "$(rel "$frame")" "$(rel "$t_key")" "$(rel "$t_server")" \
            "$(rel "$t_listen")" >> "$ORDER_TSV"
        log "order $i (ms after exec): first frame $(rel "$frame"), key step exec $(rel "$t_key")," \
            "server exec $(rel "$t_server"), server listen() $(rel "$t_listen")"
    else
        log "order $i: no first frame"
        stop_pid "$app_pid"
        stop_pid "$tracer"
        CURRENT_PID=""
        check_survivors "$dir"
    fi
    rm -rf "$dir"
done

# --- Report ------------------------------------------------------------------------------------
LEFT=$(pgrep -f -- "$WORK/" || true)
qt_version=$(awk '/^Version:/ { print $2; exit }' < <(dpkg -s libqt6core6 2> /dev/null) || true)
echo "# Startup benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
echo "- Commit: $(git -C "$REPO_DIR" rev-parse --short HEAD 2> /dev/null || echo '?')$(
    git -C "$REPO_DIR" diff --quiet HEAD 2> /dev/null || echo ' (with local changes)'), binaries: $BIN_DIR" \
    "(morvik-learning built $(date -u -r "$APP" '+%Y-%m-%d %H:%M UTC'))"
echo "- Machine: $(nproc) CPUs, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)," \
    "$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) RAM, kernel $(uname -r)"
echo "- Qt ${qt_version:-?}, Xvfb 1200x800x24, $RUNS runs per program and setting after one warm-up run," \
    "held ${HOLD}s after the first frame; caches: $CACHE_MODE"
echo "- Load average (1, 5, 15 min) before the runs: $LOAD_BEFORE; after: $(cut -d' ' -f1-3 /proc/loadavg)" \
    "(other work on the machine makes the runs noisier)"
echo
[[ -s $RESULTS ]] && awk -F'\t' -v runs="$RUNS" '
function median(list, n,   a, i, j, t, k) {
    k = split(list, a, " ")
    for (i = 2; i <= k; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] + 0 > t + 0; j--) a[j + 1] = a[j]; a[j + 1] = t }
    lo = a[1]; hi = a[k]
    return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
}
{
    key = $1 SUBSEP $2
    frames[key] = frames[key] " " $4
    if ($5 != "") mem[key] = mem[key] " " ($5 * 1024 / 1e6)
    if ($6 != "") bmem[key] = bmem[key] " " ($6 * 1024 / 1e6)
    if ($7 != "") { sstart[key] = sstart[key] " " $7; nstart[key]++; if ($7 + 0 > $4 + 0) later[key]++ }
    count[key]++
}
END {
    print "| Setting | Program | Runs | First frame median (ms) | min–max (ms) | Peak RSS median (MB) | min–max (MB) |"
    print "|---|---|---:|---:|---:|---:|---:|"
    ns = split("default software", settings, " ")
    for (s = 1; s <= ns; s++) {
        for (p = 1; p <= 2; p++) {
            prog = (p == 1) ? "bare" : "app"
            key = settings[s] SUBSEP prog
            if (!(key in count)) { printf "| %s | %s | 0 | – | – | – | – |\n", settings[s], prog; continue }
            fm = median(frames[key]); flo = lo; fhi = hi
            mm = median(mem[key]); mlo = lo; mhi = hi
            F[key] = fm; M[key] = mm
            name = (prog == "bare") ? "bench-bare-window" : "morvik-learning (login)"
            printf "| %s | %s | %d | %.0f | %.0f–%.0f | %.1f | %.1f–%.1f |\n", settings[s], name, count[key], fm, flo, fhi, mm, mlo, mhi
        }
    }
    print ""
    print "| Setting | Time app/bare | Memory app−bare | Budget (≤ 1.5× time, ≤ +40 MB) | Backend server started (median, ms after the app) | Server started after the first frame | Backend peak RSS median |"
    print "|---|---:|---:|---|---:|---:|---:|"
    for (s = 1; s <= ns; s++) {
        a = settings[s] SUBSEP "app"; b = settings[s] SUBSEP "bare"
        if (!(a in F) || !(b in F) || F[b] <= 0) { printf "| %s | – | – | no data | – | – | – |\n", settings[s]; continue }
        ratio = F[a] / F[b]; diff = M[a] - M[b]
        verdict = (ratio <= 1.5 ? "time holds" : "time MISSED") ", " (diff <= 40 ? "memory holds" : "memory MISSED")
        bm = (a in bmem) ? sprintf("%.1f MB", median(bmem[a])) : "–"
        ss = (a in sstart) ? sprintf("%.0f", median(sstart[a])) : "–"
        sl = (a in nstart) ? sprintf("%d of %d runs", later[a] + 0, nstart[a]) : "–"
        printf "| %s | %.2f | %+.1f MB | %s | %s | %s | %s |\n", settings[s], ratio, diff, verdict, ss, sl, bm
    }
}' "$RESULTS"
if [[ -s $SCEN_TSV ]]; then
    echo
    echo "Signing in and the signed-in start ($COURSES courses; frames timed by the frame probe):"
    echo
    awk -F'\t' '
function median(list,   a, i, j, t, k) {
    k = split(list, a, " ")
    for (i = 2; i <= k; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] + 0 > t + 0; j--) a[j + 1] = a[j]; a[j + 1] = t }
    lo = a[1]; hi = a[k]
    return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
}
function cell(list) { if (list == "") return "–"; m = median(list); return sprintf("%.0f (%.0f–%.0f)", m, lo, hi) }
{
    key = $1 SUBSEP $2
    n[key]++
    if ($4 != "") first[key] = first[key] " " $4
    page[key] = page[key] " " $5
    courses[key] = courses[key] " " $6
    if ($7 != "") mem[key] = mem[key] " " ($7 * 1024 / 1e6)
    if ($8 != "") server[key] = server[key] " " $8
}
END {
    print "| Setting | Scenario | Runs | From | First frame (ms) | Projects page (ms) | Its courses (ms) | Backend server started (ms) | Peak RSS (MB) |"
    print "|---|---|---:|---|---:|---:|---:|---:|---:|"
    ns = split("default software", settings, " ")
    for (s = 1; s <= ns; s++) {
        for (c = 1; c <= 2; c++) {
            name = (c == 1) ? "login" : "signed-in"
            key = settings[s] SUBSEP name
            if (!(key in n)) continue
            from = (c == 1) ? "the Return that signs in" : "the exec"
            mm = (key in mem) ? sprintf("%.1f", median(mem[key])) : "–"
            printf "| %s | %s | %d | %s | %s | %s | %s | %s | %s |\n", settings[s], name, n[key], from,
                cell(first[key]), cell(page[key]), cell(courses[key]), cell(server[key]), mm
        }
    }
    print ""
    print "Medians, with min–max in brackets."
}' "$SCEN_TSV"
    [[ -z $SIGN_IN_MS ]] || echo "The password sign-in request alone (the backend, before the runs): $SIGN_IN_MS ms."
fi
echo
awk -F'\t' '
function median(list,   a, i, j, t, k) {
    k = split(list, a, " ")
    for (i = 2; i <= k; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] + 0 > t + 0; j--) a[j + 1] = a[j]; a[j + 1] = t }
    lo = a[1]; hi = a[k]
    return (k % 2) ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
}
{ key = key " " $1; listen = listen " " $2; n++ }
END {
    if (!n) exit
    km = median(key); klo = lo; khi = hi
    lm = median(listen); llo = lo; lhi = hi
    printf "morvik-backend alone (%d fresh starts): key step median %.1f ms (%.1f–%.1f), server to listening line median %.1f ms (%.1f–%.1f)\n", n, km, klo, khi, lm, llo, lhi
}' "$BACKEND_TSV"
if [[ -s $ORDER_TSV ]]; then
    echo
    echo "Backend order in the app (default setting, under strace; ms after the app's exec):"
    echo
    echo "| Run | First frame | Key step exec | Server exec | Server listen() | Frame before listen? |"
    echo "|---:|---:|---:|---:|---:|---|"
    awk -F'\t' '{ before = ($4 == "-") ? "yes (never listened)" : (($1 + 0 < $4 + 0) ? "yes" : "no")
        printf "| %d | %s | %s | %s | %s | %s |\n", NR, $1, $2, $3, $4, before }' "$ORDER_TSV"
fi
echo
echo "Failed runs: $FAILED. morvik-backend processes that outlived the app: $SURVIVORS." \
    "Processes of this benchmark still running at the end: $( [[ -z $LEFT ]] && echo none || echo "$LEFT")."
