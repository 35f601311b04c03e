#!/usr/bin/env bash
# The real program in a Wayland session without an X server: a headless weston, no DISPLAY
# and no QT_QPA_PLATFORM. The program must come up natively (it asks for X11 first, which
# fails) and keep running instead of aborting; a second copy likewise shows its window.
# Usage: wayland_test.sh <tarvel executable>. Exit 77 (skipped) without weston or Qt's
# Wayland plugin.
set -u
program="$1"
command -v weston >/dev/null || exit 77
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ls "$plugins"/platforms/libqwayland-generic.so >/dev/null 2>&1 || exit 77

XDG_RUNTIME_DIR=$(mktemp -d) || exit 1
chmod 0700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
socket=wayland-tarvel-test
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$XDG_RUNTIME_DIR"/*.log 2>/dev/null; exit 1; }

weston --backend=headless-backend.so --socket="$socket" --width=1280 --height=800 \
  >"$XDG_RUNTIME_DIR/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$socket" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "weston did not start (skipped)"; exit 77; }

run() {
  env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY="$socket" \
    TARVEL_PROBE_URL=http://127.0.0.1:9/ "$program" >"$XDG_RUNTIME_DIR/$1.log" 2>&1 &
  pids+=($!)
  echo $!
}
# Alive after a while, on the Wayland plugin: no abort for want of an X server.
still_running() {
  for _ in $(seq 30); do kill -0 "$1" 2>/dev/null || return 1; sleep 0.1; done
  grep -q "libqwayland" "/proc/$1/maps"
}

first=$(WAYLAND_DEBUG=1 run first)
sleep 2
still_running "$first" || fail "the program did not stay up under Wayland"
# The compositor knows the program by its desktop id, and no window is titled "tarvel".
grep -q 'set_app_id("org.example.Tarvel")' "$XDG_RUNTIME_DIR/first.log" ||
  fail "the windows do not carry the app id org.example.Tarvel"
grep -q 'set_app_id("tarvel")\|set_title("tarvel")' "$XDG_RUNTIME_DIR/first.log" &&
  fail "a window carries the executable's name"
# The platform choice is the program's own: its environment, which the programs it starts
# inherit, stays as the user gave it.
tr '\0' '\n' <"/proc/$first/environ" | grep -q '^QT_QPA_PLATFORM=' &&
  fail "the program put its platform choice into its environment"
second=$(run second)
sleep 2
still_running "$second" || fail "a second copy did not stay up to show its window"
kill -0 "$first" 2>/dev/null || fail "the first copy did not survive the second"
echo "ok"
