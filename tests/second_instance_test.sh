#!/usr/bin/env bash
# The real program, twice, on a virtual X server: the second copy shows only the
# already-running window, ends with exit code 0 after Escape, and the first copy runs on.
# Usage: second_instance_test.sh <tarvel executable>. Exit 77 (skipped) without Xvfb, xdotool
# or dbus-run-session.
set -u
program="$1"
if [ -z "${INSIDE_XVFB:-}" ]; then
  for tool in xvfb-run xdotool dbus-run-session; do command -v $tool >/dev/null || exit 77; done
  # With a session bus of the run's own: Qt would otherwise launch one that outlives it. The
  # bus starts none of the machine's services on demand.
  INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" \
    dbus-run-session --config-file="$(dirname "$0")/support/session-bus.conf" -- "$0" "$@"
fi

export TARVEL_PROBE_URL=http://127.0.0.1:9/ # refused at once: no test touches the internet
unset QT_QPA_PLATFORM
# A runtime folder of this run's own: its instance marker never meets another run's.
XDG_RUNTIME_DIR=$(mktemp -d) || exit 1
chmod 0700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fail() { echo "FAIL: $*"; kill "$first" "${second:-}" 2>/dev/null; exit 1; }

# Waits up to 20 s for a visible window of the process; prints its ids.
windows_of() {
  for _ in $(seq 100); do
    ids=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null) && { echo "$ids"; return 0; }
    sleep 0.2
  done
  return 1
}

"$program" & first=$!
windows_of "$first" >/dev/null || fail "the first copy shows no window"
for _ in $(seq 100); do # the main window, once the splash has gone
  xdotool search --onlyvisible --pid "$first" --name '^Tarvel$' >/dev/null 2>&1 && break
  sleep 0.2
done

# An address on the command line changes nothing for a second copy.
"$program" http://127.0.0.1:9/sample.bin & second=$!
ids=$(windows_of "$second") || fail "the second copy shows no window"
[ "$(echo "$ids" | wc -l)" -eq 1 ] || fail "the second copy shows more than one window"
geometry=$(xdotool getwindowgeometry "$ids" | sed -n 's/.*Geometry: //p')
[ "$geometry" = "500x160" ] || fail "the second copy's window is $geometry, not 500x160"
# Task switchers show the program's title; the class is the one the desktop file names.
title=$(xdotool getwindowname "$ids")
[ "$title" = "Tarvel" ] || fail "the already-running window is titled \"$title\""
for pid in "$first" "$second"; do
  for id in $(xdotool search --pid "$pid" 2>/dev/null); do
    class=$(xprop -id "$id" WM_CLASS 2>/dev/null) || continue
    case "$class" in
      *'"org.example.Tarvel"') ;;
      *'WM_CLASS:  not found.') ;; # a window that never became a top-level
      *) fail "a window has the class $class" ;;
    esac
  done
done

xdotool windowfocus --sync "$ids" key Escape
for _ in $(seq 100); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -0 "$second" 2>/dev/null && fail "Escape did not end the second copy"
wait "$second"; code=$?
[ "$code" -eq 0 ] || fail "the second copy ended with exit code $code"
kill -0 "$first" 2>/dev/null || fail "the first copy did not survive"
# Ended from outside (a logout, `kill`), the program ends as itself: no question, code 0.
kill -TERM "$first"; wait "$first"; code=$?
[ "$code" -eq 0 ] || fail "SIGTERM ended the first copy with exit code $code"
echo "ok"
