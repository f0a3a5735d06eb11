#!/usr/bin/env bash
# The accessibility end-to-end test: drive_app.py under a virtual X server and a private session
# bus, so that the AT-SPI bus and registry are our own and nothing of the desktop leaks in.
#
# Usage: run.sh PATH/TO/morvik-learning [SCRIPT]  (default drive_app.py)
# Fails (exit 1) when a tool is missing: a skipped check would hide a broken screen-reader path.
set -u

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

die() {
    echo "FAIL: $*" >&2
    exit 1
}

[ $# -ge 1 ] && [ $# -le 2 ] || die "usage: $0 PATH/TO/morvik-learning [SCRIPT]"
app="$1"
script="${2:-drive_app.py}"
[ -x "$app" ] || die "app not found or not executable: $app"

# The system Python: pyatspi is a Debian package, not on a pyenv or venv interpreter.
python=/usr/bin/python3
for tool in xvfb-run xauth dbus-run-session "$python"; do
    command -v "$tool" >/dev/null 2>&1 || die "$tool not found (run scripts/setup-deps)"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || die "at-spi-bus-launcher not found (package at-spi2-core)"
"$python" -c 'import pyatspi' 2>/dev/null || die "pyatspi not importable (package python3-pyatspi)"

# An outer accessibility bus would take the place of the private one.
unset AT_SPI_BUS_ADDRESS

# xvfb-run outside, so that the accessibility bus and registry that the session bus starts
# see the display: the registry synthesizes the key events through it. The search for a free
# display starts away from xvfb-run's default, which tests running in parallel also take.
# No server reset when a client leaves: the seeding and the registry come and go before the app
# connects.
exec xvfb-run -a -n $((200 + $$ % 500)) -s "-screen 0 1280x900x24 -noreset" \
    dbus-run-session -- "$python" "$here/$script" "$app"
