#!/usr/bin/env bash
# Configures build/, the one tree that scripts/run.sh and scripts/test.sh share: both
# call this, so neither changes the other's flags and the second only builds what the
# first left unbuilt. Tests need working code, not the fastest: -O1 without debug
# information builds much faster than -O2 -g. Benchmarks want a tree built for speed
# (bench/README.md). Arguments go to cmake as they are: test.sh sets VOR_WERROR, which
# the tree's cache then keeps for run.sh too.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -DNDEBUG" "$@"
