#!/usr/bin/env bash
# Installs what is needed, builds, and opens the bundled example report in the
# designer; with --viewer in Vorpane, the stand-alone viewer, instead. Needs a desktop
# session (an X or Wayland display).
set -euo pipefail
cd "$(dirname "$0")/.."
program=build/designer/vorlane
if [ "${1:-}" = "--viewer" ]; then
    program=build/viewer/vorpane
fi
bash scripts/install-deps.sh
# The same configuration as scripts/test.sh (scripts/configure.sh), so running one
# after the other rebuilds nothing.
bash scripts/configure.sh
cmake --build build -j "$(nproc)"
exec "$program" examples/invoices.vor
