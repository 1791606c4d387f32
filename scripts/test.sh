#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the normal build (build/) with
# the tests of the windowed programs, then a sanitizer build (clang; ASan + UBSan +
# LeakSanitizer) of the engine alone (no widgets) with the engine tests and the fuzz
# targets (scripts/fuzz.sh). The engine tests are compiled and run once, in the
# sanitizer tree (build/ is configured with VOR_ENGINE_TESTS off), but for the few that
# check what a sanitizer's own memory would hide, which run in both. Tests
# run on the offscreen platform inside a private D-Bus session, with a private
# PostgreSQL server for the database tests. Both builds treat warnings as errors
# (VOR_WERROR), and every C++ file must be formatted as .clang-format says
# (scripts/check-format.sh), the folders kept clean must pass clang-tidy
# (scripts/check-tidy.sh) and the program's sources clazy (scripts/check-clazy.sh):
# the sanitizer build runs clazy's checks over the engine as it compiles it (a finding
# fails that build), check-clazy.sh over the rest. The two analysers run beside the
# sanitizer build, the tests and the fuzzing, and their report comes at the end; the
# tests of build/ run beside the sanitizer build.
#
#   scripts/test.sh                      everything, as CI runs it
#   scripts/test.sh --quick [CTEST ARG…] day-to-day: no installing; rebuilds what
#                                        changed in build/ and reruns its tests (or
#                                        those the ctest arguments pick, e.g.
#                                        -R tst_vorpages); where build/ leaves the
#                                        engine tests to the sanitizer tree, that
#                                        tree's too
#
# VOR_JOBS sets the parallel jobs (default: every core this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VOR_JOBS:-$(nproc)}
# Tests wait much of their time (on windows, servers, child processes): two more than the
# cores keep the cores busy.
test_jobs=$((jobs + 2))

# Builds and analysers run with glibc's allocator keeping the memory it frees for reuse
# instead of handing it back at once: moc, which AUTOMOC runs for every target, frees
# the memory of each header it reads, and the page faults of taking it again made up
# two thirds of its time (3.0 s a run against 1.1 s). Its heap is also asked for huge
# pages (where the kernel gives them on request, as Debian's does): clang, clang-tidy and
# clazy walk syntax trees of hundreds of megabytes, and with 2 MB pages instead of 4 kB
# ones they take a quarter to a third less time. The tests run with the allocator as
# users have it.
tuned() {
  GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.mmap_threshold=268435456:glibc.malloc.trim_threshold=268435456:glibc.malloc.top_pad=67108864:glibc.malloc.hugetlb=1 "$@"
}

# Runs a step and says how long it took (CI's time is watched step by step).
timed() {
  local name=$1 start=$SECONDS rc=0
  shift
  "$@" || rc=$?
  echo "test.sh: $name took $((SECONDS - start)) s" >&2
  return $rc
}

quick=0
quick_asan=0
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
  if grep -q '^VOR_ENGINE_TESTS:BOOL=OFF$' build/CMakeCache.txt && [ -f build-asan/build.ninja ]; then
    quick_asan=1
    tuned cmake --build build-asan -j "$jobs"
  fi
fi

status=0
asan_failed=0
lint=
lint_log=build/lint.log
gui_tests=
gui_log=build/tests.log
# Ends what this script started in the background (the analysers' and the tests' process
# groups), on any exit.
cleanup() {
  [ -z "$lint" ] || kill -- "-$lint" 2>/dev/null || true
  [ -z "$gui_tests" ] || kill -- "-$gui_tests" 2>/dev/null || true
  stop_test_services
}
# shellcheck source=scripts/services.sh
source scripts/services.sh
trap cleanup EXIT
# A stopped run (CI cancelling it, Ctrl+C) ends through the EXIT trap too: bash killed by
# a signal it does not trap runs none, and the analysers' session would go on.
trap 'exit 143' TERM
trap 'exit 130' INT

if [ $quick = 0 ]; then
  timed install-deps.sh bash scripts/install-deps.sh
  # The same configuration as scripts/run.sh (scripts/configure.sh), warnings as errors.
  timed "configure build/" bash scripts/configure.sh -DVOR_WERROR=ON
  timed "build/" tuned cmake --build build -j "$jobs"
  timed check-format.sh bash scripts/check-format.sh --all || status=1
  # The sanitizer tree compiles the engine with clazy's checks; check-clazy.sh takes the
  # rest of the program, which it reads from that tree's configuration.
  timed "configure build-asan/" bash scripts/sanitizer-tree.sh
  # The analysers read build/'s compile commands and generated headers. They run in a
  # session of their own, which a kernel that schedules sessions as groups gives its
  # share of the cores beside the sanitizer build (nice orders only within a group;
  # elsewhere it keeps them behind): the fuzzing runs for a set time, so what they take
  # from it costs the run nothing.
  VOR_JOBS=$jobs tuned setsid nice -n 19 bash -c 'status=0
    start=$SECONDS
    bash scripts/check-tidy.sh || status=1
    echo "test.sh: check-tidy.sh took $((SECONDS - start)) s"
    start=$SECONDS
    bash scripts/check-clazy.sh --except-plugin build-asan || status=1
    echo "test.sh: check-clazy.sh took $((SECONDS - start)) s"
    exit $status' >"$lint_log" 2>&1 &
  lint=$!
fi

start_test_services
export QT_QPA_PLATFORM=offscreen

if [ $quick = 0 ]; then
  # The tests of build/ (the windowed programs', which spend most of their time waiting
  # on windows and input) run beside the sanitizer build, in a session of their own like
  # the analysers', so the compiler does not take their share of the cores; their
  # report comes after the build's.
  setsid bash -c 'start=$SECONDS status=0
    dbus-run-session -- ctest --test-dir build --output-on-failure -j "$1" || status=1
    echo "test.sh: tests of build/ took $((SECONDS - start)) s"
    exit $status' tests "$test_jobs" >"$gui_log" 2>&1 &
  gui_tests=$!
  # A finding of clazy's fails the compile of its file: the build goes on with the
  # others (-k 0), so every finding shows.
  if ! timed "build-asan/" tuned cmake --build build-asan -j "$jobs" -- -k 0; then
    asan_failed=1
    status=1
  fi
  timed "waiting for the tests of build/" wait "$gui_tests" || status=1
  gui_tests=
  cat "$gui_log"
else
  timed "tests of build/" dbus-run-session -- ctest --test-dir build --output-on-failure -j "$test_jobs" "$@" ||
    status=1
fi
if [ $quick_asan = 1 ]; then
  timed "tests of build-asan/" dbus-run-session -- ctest --test-dir build-asan --output-on-failure \
    -j "$test_jobs" "$@" || status=1
fi
if [ $quick = 0 ] && [ $asan_failed = 1 ]; then
  echo "test.sh: the sanitizer build failed (above): its tests and the fuzzing did not run" >&2
elif [ $quick = 0 ]; then
  timed "tests of build-asan/" dbus-run-session -- ctest --test-dir build-asan --output-on-failure \
    -j "$test_jobs" -L engine || status=1
  # The fuzz targets: each on its corpus, then a short run (VOR_FUZZ_SECONDS each; the
  # corpus and seeds are what guard against a fault coming back, the short run only
  # looks a little further).
  timed fuzz.sh bash scripts/fuzz.sh "${VOR_FUZZ_SECONDS:-20}" || status=1
fi
if [ $quick = 0 ]; then
  lint_status=0
  timed "waiting for the analysers" wait "$lint" || lint_status=1
  lint=
  cat "$lint_log"
  [ $lint_status = 0 ] || status=1
fi
exit $status
