#!/usr/bin/env bash
# Runs one test program in an environment of its own, so that no test reads
# or writes the user's files: HOME, the XDG configuration, cache, data and
# runtime directories all lie in a fresh temporary folder, removed afterwards.
#
#   test-env.sh [--x11] program [arguments...]
#
# With --x11 the program runs on a real X display instead of Qt's offscreen
# platform: a private Xvfb server with the openbox window manager, since
# focus, activation, key state and window placement only behave as on a
# user's desktop where a window manager hands them out.
set -uo pipefail

x11=0
if [ "${1:-}" = "--x11" ]; then
  x11=1
  shift
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kvl-test.XXXXXX") || exit 1
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null
  done
  rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$scratch/home" "$scratch/config" "$scratch/cache" "$scratch/data" "$scratch/run"
chmod 700 "$scratch/run"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config"
export XDG_CACHE_HOME="$scratch/cache"
export XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/run"

# Waits up to ten seconds for a condition, polling every 20 ms.
await() {
  local tries=500
  while [ $tries -gt 0 ]; do
    if "$@"; then
      return 0
    fi
    sleep 0.02
    tries=$((tries - 1))
  done
  return 1
}

if [ $x11 -eq 1 ]; then
  for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
      echo "test-env.sh: $tool is not installed (bash scripts/deps.sh --tests installs it)" >&2
      exit 1
    fi
  done
  # Xvfb picks a free display itself and writes its number when it is ready.
  Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    9>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
  pids+=($!)
  display_ready() { [ -s "$scratch/display" ]; }
  if ! await display_ready; then
    echo "test-env.sh: Xvfb did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
  fi
  export DISPLAY=":$(head -n1 "$scratch/display")"
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  pids+=($!)
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  if ! await wm_ready; then
    echo "test-env.sh: openbox did not start:" >&2
    cat "$scratch/openbox.log" >&2
    exit 1
  fi
  export QT_QPA_PLATFORM=xcb

  # Qt 6.4's xcb platform now and then never returns from closing its display
  # at exit (XCloseDisplay waits for a reply the server is not asked for),
  # after the last test has finished and its results are printed. A test
  # program that has printed its totals and then does not end within ten
  # seconds is stopped, and its totals decide.
  "$@" >"$scratch/out" 2>&1 &
  program=$!
  pids=("$program" "${pids[@]}")
  finished=""
  while kill -0 "$program" 2>/dev/null; do
    if [ -z "$finished" ] && grep -q '^\*\*\*\*\*\*\*\*\* Finished testing of' "$scratch/out"; then
      finished=$SECONDS
    fi
    if [ -n "$finished" ] && [ $((SECONDS - finished)) -ge 10 ]; then
      kill -KILL "$program" 2>/dev/null
      wait "$program" 2>/dev/null
      cat "$scratch/out"
      echo "test-env.sh: the program did not end after its totals; stopped"
      totals=$(grep '^Totals: ' "$scratch/out" | tail -n1)
      if [[ "$totals" =~ ,\ 0\ failed, ]]; then
        exit 0
      fi
      exit 1
    fi
    sleep 0.1
  done
  wait "$program"
  status=$?
  cat "$scratch/out"
  exit $status
fi

"$@"
