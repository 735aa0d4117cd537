#!/usr/bin/env bash
# Takes the README's pictures of the wizard's three pages from the real program
# under Xvfb: docs/welcome.png, docs/settings.png (filled in for the throwaway
# PostgreSQL server of scripts/test-servers.sh) and docs/complete.png (after the
# run against it). Keys are typed with xdotool; no window manager is needed once
# the window has the input focus.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --bench
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build --parallel "$(nproc)" >/dev/null

work=$(mktemp -d)
xvfb_pid=
wizard_pid=
cleanup() {
    [[ -z $wizard_pid ]] || kill "$wizard_pid" 2>/dev/null || true
    [[ -z $xvfb_pid ]] || kill "$xvfb_pid" 2>/dev/null || true
    scripts/test-servers.sh stop "$work"
    rm -rf "$work"
}
trap cleanup EXIT

die() { echo "screenshots: $*" >&2; exit 1; }

scripts/test-servers.sh start "$work"
. "$work/env"

# Xvfb writes its display number to fd 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in {1..100}; do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || die "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display") QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

build/src/velmora-setup-assistant &
wizard_pid=$!
window=$(timeout 30 xdotool search --sync --name '^Velmora Database Setup Assistant$' | head -n 1) \
    || die "the wizard's window did not appear"

# Palette PNGs of the window alone keep the pictures small. The input focus
# goes to the root window first: the inactive window shows no blinking text
# cursor, which would be caught in a different phase on each run.
root=$(xwininfo -root | awk '/Window id:/ { print $4 }')
shoot() {
    xdotool windowfocus "$root"
    sleep 1 # lets the page finish painting
    import -window "$window" "$work/shot.png"
    convert "$work/shot.png" -strip +dither -colors 256 "PNG8:docs/$1.png"
}

press() {
    xdotool windowfocus --sync "$window"
    xdotool key "$@"
}

type_text() { xdotool type --delay 20 "$1"; }

mkdir -p docs
shoot welcome
press Return # Next

# The focus starts on the server type, PostgreSQL; the tab order skips nothing
# but the check box. The password fields echo dots.
press Tab
type_text 127.0.0.1
press Tab Tab # keeps the database name corvell
type_text "$TEST_PG_ADMIN"
press Tab
type_text "$TEST_PG_PASSWORD"
press Tab
type_text velmora
press Tab
type_text Punch-In-1
shoot settings

press Return # Commit
# The page changes right after the last grant, so wait for that on the server.
granted() {
    PGPASSWORD=$TEST_PG_PASSWORD /usr/lib/postgresql/15/bin/psql -X -tA -h 127.0.0.1 -p "$PGPORT" \
        -U "$TEST_PG_ADMIN" -d corvell \
        -c "SELECT has_table_privilege('velmora', 'groups', 'INSERT')" 2>/dev/null || true
}
for _ in {1..60}; do
    [[ $(granted) == t ]] && break
    sleep 0.5
done
[[ $(granted) == t ]] || die "the wizard did not finish provisioning"
shoot complete

press Return # Finish
wait "$wizard_pid" || true
wizard_pid=
ls -l docs/welcome.png docs/settings.png docs/complete.png
