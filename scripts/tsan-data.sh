#!/usr/bin/env bash
# Builds build-tsan/: the engine alone (no widgets) under ThreadSanitizer (clang), with
# vorrun and the tests of the data sources (the XML-over-HTTP source, the ADO layer and
# its query bound, the report's record sources), and runs them, with vorrun's runs
# against databases from tst_reportrunner. This is the code that hands work between
# threads: the XML source's transfer thread, the watchdog that bounds a query, vorrun's
# time bound. Not part of scripts/test.sh (CI's time goes to the ASan tree there); run
# it after changing any of that code.
#
#   scripts/tsan-data.sh [CTEST ARG...]
#
# The ctest arguments narrow the run of the data tests (e.g. -R tst_recordsource). With
# VOR_TEST_PG_PORT set and run as root, a private PostgreSQL server is started for the
# run (scripts/services.sh), so the tests against one run too; with VOR_TEST_PG_HOST set,
# the server it names is used. VOR_JOBS sets the parallel jobs (default: every core this
# process may use). Arguments for cmake go in VOR_TSAN_CMAKE_ARGS
# (-DCMAKE_CXX_COMPILER_LAUNCHER=ccache, say).
#
# Every report (a data race, a lock-order inversion, a thread leak), of a test or of a
# vorrun it started, is written to build-tsan/tsan-reports/ and fails the run. Qt's
# libraries are not instrumented: scripts/tsan-suppressions.txt names the reports that
# arise within Qt alone, each with its reason; none names our code.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${VOR_JOBS:-$(nproc)}

# The data layer's tests, and tst_reportrunner for vorrun.
data_tests=(tst_recordsource tst_vordataset tst_reportsql tst_ado_provider tst_ado_recordset
  tst_ado_connectionstring tst_ado_members)
# tst_reportrunner's functions that run vorrun against a data source; its others print
# long reports, which take many minutes under ThreadSanitizer.
runner_functions=(exampleRunsFromAnyFolder missingOdbcSqliteFileIsNotMade
  silentServerIsConnectedToOnce timeoutStopsTheWholeRun unusableConnectionIsAnError
  commentInsideTheQueryKeepsTheWhere)

# Every program links the C library's clone() in place of the sanitizer's (the reason is
# in scripts/tsan-clone.c): without it the first QProcess a test starts stops the run.
mkdir -p build-tsan
clang -c -O2 -fPIC -Wall -Wextra -Werror scripts/tsan-clone.c -o build-tsan/tsan-clone.o
read -r -a cmake_args <<<"${VOR_TSAN_CMAKE_ARGS:-}"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread $PWD/build-tsan/tsan-clone.o" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  -DCMAKE_MODULE_LINKER_FLAGS="-fsanitize=thread" \
  -DVOR_BUILD_GUI=OFF -DVOR_BUILD_BENCH=OFF -DVOR_ENGINE_TESTS=ON -DVOR_WERROR=ON \
  "${cmake_args[@]}" >/dev/null
cmake --build build-tsan -j "$jobs" --target vorrun tst_reportrunner "${data_tests[@]}"

if [ -z "${VOR_TEST_PG_HOST:-}" ] && [ -n "${VOR_TEST_PG_PORT:-}" ] && [ "$(id -u)" = 0 ]; then
  # shellcheck source=scripts/services.sh
  source scripts/services.sh
  start_test_services
  trap stop_test_services EXIT
fi
[ -n "${VOR_TEST_PG_HOST:-}" ] ||
  echo "tsan-data.sh: no PostgreSQL server; the tests against one are skipped" >&2

reports=$PWD/build-tsan/tsan-reports
rm -rf "$reports"
mkdir -p "$reports"
# Reports go to files (one per process), so that a vorrun's reach this script too.
export TSAN_OPTIONS="second_deadlock_stack=1 log_path=$reports/report suppressions=$PWD/scripts/tsan-suppressions.txt${TSAN_OPTIONS:+ $TSAN_OPTIONS}"
status=0
pattern="^($(
  IFS='|'
  echo "${data_tests[*]}"
))\$"
dbus-run-session -- ctest --test-dir build-tsan --output-on-failure -j "$((jobs + 2))" \
  -R "$pattern" "$@" || status=1

# tst_reportrunner's functions with the environment ctest gives every test.
home=$(mktemp -d)
(
  export QT_QPA_PLATFORM=offscreen VORLANE_TEST=1 XDG_CONFIG_HOME=$home/config \
    XDG_CACHE_HOME=$home/cache FONTCONFIG_FILE=$PWD/tests/fonts/fonts.conf
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  dbus-run-session -- build-tsan/tests/report/tst_reportrunner "${runner_functions[@]}"
) || status=1
rm -rf "$home"

if compgen -G "$reports/report*" >/dev/null; then
  cat "$reports"/report* >&2
  echo "tsan-data.sh: ThreadSanitizer reported in $(find "$reports" -type f | wc -l)" \
    "process(es); the reports are in $reports" >&2
  status=1
fi
if [ $status = 0 ]; then
  echo "tsan-data.sh: the data-source tests ran clean under ThreadSanitizer" >&2
else
  echo "tsan-data.sh: failed (see above)" >&2
fi
exit $status
