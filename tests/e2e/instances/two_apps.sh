#!/usr/bin/env bash
# Two windows of the app for one user (one home, one data folder): one backend process serves
# both; when the window that started it is closed, the other starts its own and goes on.
#
# Usage: two_apps.sh PATH/TO/morvik-learning
set -u

die() {
    echo "FAIL: $*" >&2
    exit 1
}

[ $# -eq 1 ] || die "usage: $0 PATH/TO/morvik-learning"
app="$1"
[ -x "$app" ] || die "app not found or not executable: $app"

home="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT

export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
export XDG_CACHE_HOME="$home/.cache" QT_QPA_PLATFORM=offscreen
unset DBUS_SESSION_BUS_ADDRESS
data="$XDG_DATA_HOME/Morvik/morvik_learning/backend"
address="$data/backend.address"

# The backends serving this data folder, as "pid parent-pid" lines (read from /proc: no
# tools beyond bash).
backends() {
    local proc args stat
    for proc in /proc/[0-9]*; do
        args="$(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null)" || continue
        case "$args" in
        *"morvik-backend --data-dir $data --listen"*)
            stat="$(cat "$proc/stat" 2>/dev/null)" || continue
            stat="${stat##*) }" # after the program name: state, parent, ...
            set -- $stat
            echo "${proc#/proc/} $2"
            ;;
        esac
    done
}

# Whether a backend answers /health at an http://host:port address.
answers() {
    local hostport="${1#http://}" status
    exec 3<>"/dev/tcp/${hostport%:*}/${hostport##*:}" || return 1
    printf 'GET /health HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n' "$hostport" >&3
    read -r -t 5 status <&3
    exec 3<&-
    [[ "$status" == *" 200 "* ]]
}

wait_for() { # seconds, command...
    local tries=$(($1 * 10))
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

one_backend_of() { # parent pid
    [ "$(backends | wc -l)" -eq 1 ] && [ "$(backends | awk '{ print $2 }')" = "$1" ] &&
        [ -s "$address" ]
}

"$app" >"$home/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_for 30 one_backend_of "$first" || die "the first window's backend did not start: $(backends)"
url="$(sed -n 's/.*"url":"\([^"]*\)".*/\1/p' "$address")"
answers "$url" || die "the first backend does not answer at $url"

"$app" >"$home/second.log" 2>&1 &
second=$!
pids+=("$second")
sleep 5
kill -0 "$second" 2>/dev/null || die "the second window ended: $(cat "$home/second.log")"
one_backend_of "$first" || die "a second backend was started beside the first: $(backends)"

kill -TERM "$first"
wait "$first" 2>/dev/null
wait_for 30 one_backend_of "$second" || die "the second window did not take over: $(backends)"
url="$(sed -n 's/.*"url":"\([^"]*\)".*/\1/p' "$address")"
answers "$url" || die "the second window's backend does not answer at $url"
kill -0 "$second" 2>/dev/null || die "the second window ended"
echo "PASS"
