#!/usr/bin/env bash
# Installs what is needed, builds, and starts the program on the bundled example.
#
# The windowed viewer does not exist yet; until it does, this runs the example
# script through the command-line script runner, the one program built so far.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
exec build/tests/support/vbsrun examples/hello.vbs
