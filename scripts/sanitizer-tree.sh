#!/usr/bin/env bash
# Configures build-asan: the engine alone (no widgets), built with clang under
# AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer and with libFuzzer's
# coverage, so that the engine tests and the fuzz targets share one tree (one build of
# the engine instead of two). scripts/test.sh and scripts/fuzz.sh both use it. The same
# build runs clazy: the engine's sources compile with clazy's checks loaded into clang
# (scripts/check-clazy.sh --plugin-flags), each finding an error, so clazy reads them
# without a parse of its own.
# Arguments go to cmake as they are (-DCMAKE_CXX_COMPILER_LAUNCHER=ccache, say).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DCMAKE_CXX_COMPILER=clang++ -DVOR_SANITIZE=ON -DVOR_FUZZ=ON \
      -DVOR_BUILD_GUI=OFF -DVOR_BUILD_BENCH=OFF -DVOR_WERROR=ON \
      -DVOR_CLAZY_PLUGIN="$(bash scripts/check-clazy.sh --plugin-flags)" "$@"
