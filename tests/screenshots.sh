#!/usr/bin/env bash
# Opens each example report in Vorpane under a virtual X server and saves pictures of
# what the user sees (first page, zoomed in, last page) into BUILD/screenshots.
# Usage: tests/screenshots.sh [BUILD-DIR] [REPORT...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd) || {
    echo "screenshots: build folder ${1:-$root/build} not found; build first" >&2
    exit 1
}
shift || true

reports=("$@")
if [ ${#reports[@]} -eq 0 ]; then
    shopt -s nullglob
    reports=("$root"/examples/*.vor)
fi
if [ ${#reports[@]} -eq 0 ]; then
    echo "screenshots: no example report in $root/examples yet; nothing to show"
    exit 0
fi

tool=$build/tests/viewer/vorpane_shots
if [ ! -x "$tool" ]; then
    echo "screenshots: $tool missing; build the project first" >&2
    exit 1
fi
if ! command -v xvfb-run >/dev/null; then
    echo "screenshots: xvfb-run missing (package xvfb)" >&2
    exit 1
fi

out=$build/screenshots
mkdir -p "$out"
status=0
for report in "${reports[@]}"; do
    report=$(realpath "$report")
    name=$(basename "$report" .vor)
    echo "screenshots: $report"
    # Run from the report's folder: its data source may be named relative to it. The
    # tests' own fonts make the pictures the same on every machine.
    if ! (cd "$(dirname "$report")" &&
          xvfb-run -a -s "-screen 0 1280x1024x24" \
              env QT_QPA_PLATFORM=xcb FONTCONFIG_FILE="$root/tests/fonts/fonts.conf" \
              "$tool" "$report" "$out/$name"); then
        echo "screenshots: $name was not shown (see the messages above)" >&2
        status=1
    fi
done
echo "screenshots: pictures in $out"
exit $status
