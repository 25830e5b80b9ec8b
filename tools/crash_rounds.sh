#!/usr/bin/env bash
# The long crash run: fatal signals (SEGV, ABRT, BUS, FPE, ILL in turn) sent to the running game at random
# moments, each round checked for the game's end, "dump.dmp", "console.log", the report and the bug dialog.
# Not part of the timed suite. Prints one line per round and the figures.
# Usage: [CRASH_ROUNDS_SECOND=1 | CRASH_ROUNDS_STOP=1] [CRASH_ROUNDS_BUSY=1] tools/crash_rounds.sh TEST_BUILD_DIR [ROUNDS] [GAME_PROGRAM]
#   TEST_BUILD_DIR  a build with tests (its test_game program runs the rounds)
#   ROUNDS          50 when not given
#   GAME_PROGRAM    the game to crash; the one beside the test program when not given (e.g. give
#                   build/release/bin/somnara_demo.x86_64 to crash a release build)
#   CRASH_ROUNDS_SECOND=1  each signal is followed 20 to 50 ms later by a second, different one
#   CRASH_ROUNDS_STOP=1    each signal is followed 50 to 500 ms later by a stop request (SIGTERM and
#                          Ctrl+C's SIGINT in turn), which must end nothing: the round needs the dialog
#   CRASH_ROUNDS_BUSY=1    every core is kept busy (one endless `yes` each) while the rounds run
set -euo pipefail
build=$1
rounds=${2:-50}
game=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)

scratch=$(mktemp -d)
busy=()
finish() {
  if [ ${#busy[@]} -gt 0 ]; then kill "${busy[@]}" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap finish EXIT
if [ "${CRASH_ROUNDS_BUSY:-0}" = 1 ]; then
  for _ in $(seq "$(nproc)"); do
    yes >/dev/null &
    busy+=("$!")
  done
fi
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime" "$scratch/cache"
chmod 700 "$scratch/runtime"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CACHE_HOME="$scratch/cache"
# As in tools/run_tests.sh: silent audio, the software renderer, no shader cache, GTK settings in memory.
export ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true
export GSETTINGS_BACKEND=memory
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export CRASH_ROUNDS=$rounds
if [ -n "$game" ]; then
  export CRASH_ROUNDS_GAME=$(cd "$(dirname "$game")" && pwd)/$(basename "$game")
fi

xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/bin/test_game.x86_64" --gtest_filter=CrashRounds.DISABLED_Many --gtest_also_run_disabled_tests
