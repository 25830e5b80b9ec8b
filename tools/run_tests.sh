#!/usr/bin/env bash
# Runs the CTest suite of a build folder under a virtual display, with silent audio and sanitizers,
# in temporary settings, data and runtime folders so that no test touches the real home.
# Usage: tools/run_tests.sh BUILD_DIR [JOBS] [more ctest arguments, e.g. -R '^Vmp']
set -euo pipefail
build=$1
jobs=${2:-$(nproc)}
shift $(( $# < 2 ? $# : 2 ))
root=$(cd "$(dirname "$0")/.." && pwd)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/data" "$scratch/runtime" "$scratch/cache"
chmod 700 "$scratch/runtime"

export XDG_CONFIG_HOME="$scratch/config"
export XDG_DATA_HOME="$scratch/data"
export XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CACHE_HOME="$scratch/cache"
export ALSOFT_DRIVERS=null
export LIBGL_ALWAYS_SOFTWARE=1
# The software renderer draws on the calling thread: its worker threads, still running at exit, can crash
# the leak checker's stop-the-world pass.
export LP_NUM_THREADS=0
# No shader cache on disk: nothing is written outside the scratch folders, and no cache thread is left
# running when a test program exits.
export MESA_SHADER_CACHE_DISABLE=true
# GTK keeps its settings in memory rather than in the desktop settings service.
export GSETTINGS_BACKEND=memory
# The test programs carry one sanitizer setting of their own that keeps the leak check at exit from
# crashing (tests/common/keep_libraries.cpp); a setting here overrides it.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@"
