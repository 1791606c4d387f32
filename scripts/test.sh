#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: the normal build with all
# tests, then a sanitizer build (ASan + UBSan + LeakSanitizer) with the engine tests,
# then the fuzz targets (scripts/fuzz.sh).
# Tests run on the offscreen platform inside a private D-Bus session, with a
# private PostgreSQL server for the database tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOR_SANITIZE=ON \
      -DVOR_BUILD_GUI=OFF -DVOR_BUILD_BENCH=OFF
cmake --build build-asan -j "$jobs"

# shellcheck source=scripts/services.sh
source scripts/services.sh
trap stop_test_services EXIT
start_test_services

export QT_QPA_PLATFORM=offscreen
status=0
dbus-run-session -- ctest --test-dir build --output-on-failure -j "$jobs" || status=1
dbus-run-session -- ctest --test-dir build-asan --output-on-failure -j "$jobs" -L engine || status=1
# The fuzz targets: each on its corpus, then a short run (VOR_FUZZ_SECONDS each).
bash scripts/fuzz.sh "${VOR_FUZZ_SECONDS:-30}" || status=1
exit $status
