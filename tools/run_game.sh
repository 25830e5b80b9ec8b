#!/usr/bin/env bash
# Starts the game. Without a display it runs under a virtual one for a while and leaves a screenshot.
set -euo pipefail
bin=$1
shot=$2
shift 2  # what follows goes to the game
game="$bin/somnara_demo.x86_64"
log_dir="${XDG_DATA_HOME:-$HOME/.local/share}/Tessivar/somnara_demo"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$game" "$@"
fi

seconds=${RUN_SECONDS:-20}
echo "No display found: running the game under Xvfb for $seconds s."
mkdir -p "$(dirname "$shot")"
export LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  "$1" "${@:4}" &
  pid=$!
  sleep "$2"
  xwd -root -silent | convert xwd:- "png:$3"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
' _ "$game" "$seconds" "$shot" "$@"
echo "Screenshot: $shot"
if [ -f "$log_dir/console.log" ]; then
  echo "Console log: $log_dir/console.log"
else
  echo "Console log: $log_dir/console.log (not written by this build)"
fi
