#!/usr/bin/env bash
# Installs what is needed, builds, and opens the bundled example report in the
# designer; with --viewer in Vorpane, the stand-alone viewer, instead. Needs a desktop
# session (an X or Wayland display).
set -euo pipefail
cd "$(dirname "$0")/.."
# Builds only the program it starts and what that program loads: the designer's help
# pages are a dependency of its target, and Typelens, which its script editor loads by
# class name, is built beside it. The tests and benchmarks are left to scripts/test.sh.
program=build/designer/vorlane
targets=(vorlane Typelens)
if [ "${1:-}" = "--viewer" ]; then
    program=build/viewer/vorpane
    targets=(vorpane)
fi
bash scripts/install-deps.sh
# The same configuration as scripts/test.sh (scripts/configure.sh), so running one
# after the other builds only what the first left unbuilt.
bash scripts/configure.sh
cmake --build build -j "$(nproc)" --target "${targets[@]}"
exec "$program" examples/invoices.vor
