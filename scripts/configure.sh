#!/usr/bin/env bash
# Configures build/, the one tree that scripts/run.sh and scripts/test.sh share: both
# call this, so neither changes the other's flags and the second only builds what the
# first left unbuilt. Tests need working code, not the fastest: -O1 without debug
# information builds much faster than -O2 -g. Benchmarks want a tree built for speed
# (bench/README.md). The engine tests are compiled and run in the sanitizer tree
# (scripts/sanitizer-tree.sh), so build/ leaves them out whichever script configures it:
# were run.sh and test.sh to differ here, each would configure again and build what the
# other left out. Arguments go to cmake as they are, after these (-DVOR_WERROR=OFF, or
# -DVOR_ENGINE_TESTS=ON to have the engine tests in build/ too).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" \
      -DVOR_ENGINE_TESTS=OFF "$@"
