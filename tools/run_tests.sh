#!/usr/bin/env bash
# Runs the CTest suite of a build folder under a virtual display.
# Usage: tools/run_tests.sh BUILD_DIR [JOBS] [more ctest arguments, e.g. -R '^Vmp' or -L plain]
#
# Everything else the tests need (silent audio, the software renderer's settings, sanitizer and leak
# settings, time limits) is set on the tests by tests/CMakeLists.txt, and each test program makes its own
# temporary home and XDG folders. So `ctest` in the build folder works as well, given a display:
#   xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build/test -j 4
set -euo pipefail
build=$1
jobs=${2:-$(nproc)}
shift $(( $# < 2 ? $# : 2 ))

xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@"
