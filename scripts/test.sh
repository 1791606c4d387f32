#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the normal build with all
# tests, then a sanitizer build (clang; ASan + UBSan + LeakSanitizer) of the engine
# alone (no widgets) with the engine tests and the fuzz targets (scripts/fuzz.sh). Tests
# run on the offscreen platform inside a private D-Bus session, with a private
# PostgreSQL server for the database tests. Both builds treat warnings as errors
# (VOR_WERROR), and every C++ file must be formatted as .clang-format says
# (scripts/check-format.sh), the folders kept clean must pass clang-tidy
# (scripts/check-tidy.sh) and the program's sources clazy (scripts/check-clazy.sh).
# The two analysers run beside the sanitizer build, the tests and the fuzzing, and
# their report comes at the end.
#
#   scripts/test.sh                      everything, as CI runs it
#   scripts/test.sh --quick [CTEST ARG…] day-to-day: no installing and no sanitizer
#                                        tree; rebuilds what changed in build/ and
#                                        reruns its tests (or those the ctest
#                                        arguments pick, e.g. -R tst_vorpages)
#
# VOR_JOBS sets the parallel jobs (default: every core this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VOR_JOBS:-$(nproc)}

# Builds and analysers run with glibc's allocator keeping the memory it frees for reuse
# instead of handing it back at once: moc, which AUTOMOC runs for every target, frees
# the memory of each header it reads, and the page faults of taking it again made up
# two thirds of its time (3.0 s a run against 1.1 s); clang and its tools gain a few per
# cent. The tests run with the allocator as users have it.
tuned() {
  GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=268435456:glibc.malloc.top_pad=67108864 "$@"
}

quick=0
if [ "${1:-}" = "--quick" ]; then
  quick=1
  shift
elif [ $# -gt 0 ]; then
  echo "usage: scripts/test.sh [--quick [ctest arguments]]" >&2
  exit 2
fi

if [ $quick = 1 ]; then
  if [ ! -f build/build.ninja ]; then
    echo "build/ is not configured yet: run scripts/test.sh or scripts/run.sh once first" >&2
    exit 2
  fi
  # Ninja configures again by itself when a CMakeLists.txt changed.
  tuned cmake --build build -j "$jobs"
fi

status=0
lint=
lint_log=build/lint.log
# Ends what this script started in the background (the analysers' process group), on
# any exit.
cleanup() {
  [ -z "$lint" ] || kill -- "-$lint" 2>/dev/null || true
  stop_test_services
}
# shellcheck source=scripts/services.sh
source scripts/services.sh
trap cleanup EXIT

if [ $quick = 0 ]; then
  bash scripts/install-deps.sh
  # The same configuration as scripts/run.sh (scripts/configure.sh), warnings as errors.
  bash scripts/configure.sh -DVOR_WERROR=ON
  tuned cmake --build build -j "$jobs"
  bash scripts/check-format.sh --all || status=1
  # The analysers read build/'s compile commands and generated headers. They run in a
  # session of their own, which a kernel that schedules sessions as groups gives its
  # share of the cores beside the sanitizer build (nice orders only within a group;
  # elsewhere it keeps them behind): the fuzzing runs for a set time, so what they take
  # from it costs the run nothing.
  VOR_JOBS=$jobs tuned setsid nice -n 19 bash -c 'status=0
    bash scripts/check-tidy.sh || status=1
    bash scripts/check-clazy.sh || status=1
    exit $status' >"$lint_log" 2>&1 &
  lint=$!
  bash scripts/sanitizer-tree.sh
  tuned cmake --build build-asan -j "$jobs"
fi

start_test_services

export QT_QPA_PLATFORM=offscreen
dbus-run-session -- ctest --test-dir build --output-on-failure -j "$jobs" "$@" || status=1
if [ $quick = 0 ]; then
  dbus-run-session -- ctest --test-dir build-asan --output-on-failure -j "$jobs" -L engine || status=1
  # The fuzz targets: each on its corpus, then a short run (VOR_FUZZ_SECONDS each).
  bash scripts/fuzz.sh "${VOR_FUZZ_SECONDS:-30}" || status=1
  lint_status=0
  wait "$lint" || lint_status=1
  lint=
  cat "$lint_log"
  [ $lint_status = 0 ] || status=1
fi
exit $status
