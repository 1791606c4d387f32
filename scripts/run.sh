#!/usr/bin/env bash
# Installs what is needed, builds, and opens the bundled example report in Vorpane,
# the stand-alone viewer. Needs a desktop session (an X or Wayland display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)"
exec build/viewer/vorpane examples/invoices.vor
