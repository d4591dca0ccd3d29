#!/usr/bin/env bash
# A user's first use of the distribution directory, as the README's commands
# leave it: the shell started from build/dist on a copy of the example deck,
# one run (F8) and an exit (Ctrl+Q) pressed on the X display, then the runner
# alone on a deck. Each program keeps its files beside itself (the shell its
# recent-file list KVLSHELL.FNL, the runner its KORVAL.INI), so build/dist
# holds them afterwards, as it does on a user's machine; the process tests
# run after this one and must pass all the same.
#
#   test-env.sh --x11 bash first_use.sh <build/dist> <examples>
#
# Every box goes to the dialog log (KVL_DIALOG_LOG) with its default answer,
# so no person is needed.
set -euo pipefail

dist=$1
examples=$2
if ! command -v xdotool >/dev/null; then
  echo "first_use.sh: xdotool is not installed (bash scripts/deps.sh --tests installs it)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kvl-first-use.XXXXXX")
shell=""
cleanup() {
  if [ -n "$shell" ] && kill -0 "$shell" 2>/dev/null; then
    kill "$shell" 2>/dev/null
    wait "$shell" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "first_use.sh: $*" >&2
  if [ -f "$work/dialog.log" ]; then
    echo "The dialog log:" >&2
    cat "$work/dialog.log" >&2
  fi
  exit 1
}

# Waits up to the given seconds for a condition, polling every 50 ms.
await() {
  local tries=$(($1 * 20))
  shift
  while [ $tries -gt 0 ]; do
    if "$@"; then
      return 0
    fi
    sleep 0.05
    tries=$((tries - 1))
  done
  return 1
}

cp "$examples/EXAMPLE.DCK" "$work/"
cd "$work"
export KVL_DIALOG_LOG="$work/dialog.log"
touch "$work/started"

"$dist/KVLSHELL.EXE" "$work/EXAMPLE.DCK" &
shell=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$shell" | head -n1) \
  || fail "the shell's window did not show"
xdotool windowactivate --sync "$window"

xdotool key F8
run_ended() { grep -q '^KORVAL: ' "$work/dialog.log" 2>/dev/null && [ -f "$work/EXAMPLE.LST" ]; }
await 60 run_ended || fail "F8 made no run of the example deck"
# The shell refuses to close while it waits for its runner.
runner_gone() { ! pgrep -P "$shell" >/dev/null; }
await 30 runner_gone || fail "the runner did not end"

xdotool key ctrl+q
shell_gone() { ! kill -0 "$shell" 2>/dev/null; }
await 30 shell_gone || fail "Ctrl+Q did not end the shell"
status=0
wait "$shell" || status=$?
shell=""
[ $status -eq 0 ] || fail "the shell ended with status $status"
grep -q "$work/EXAMPLE.DCK" "$dist/KVLSHELL.FNL" \
  || fail "the recent-file list in $dist does not name the deck"

# The runner alone, started on a deck as a user starts it.
rm -f "$work/EXAMPLE.LST"
timeout 60 "$dist/KORVAL.exe" "$work/EXAMPLE.DCK" || fail "KORVAL.exe on the deck failed"
[ -f "$work/EXAMPLE.LST" ] || fail "KORVAL.exe wrote no listing"
[ -n "$(find "$dist" -maxdepth 1 -name KORVAL.INI -newer "$work/started")" ] \
  || fail "the runner wrote no KORVAL.INI in $dist"
echo "first_use.sh: the shell ran the example and ended, the runner ran it alone"
