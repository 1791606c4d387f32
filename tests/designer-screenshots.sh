#!/usr/bin/env bash
# Opens each example report in the designer under a virtual X server and saves pictures
# of what the user sees (the report's bands and objects, the body band's objects
# selected, the preview's first page) into BUILD/screenshots/designer-NAME-*.png.
# Usage: tests/designer-screenshots.sh [BUILD-DIR] [REPORT...]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd) || {
    echo "designer-screenshots: build folder ${1:-$root/build} not found; build first" >&2
    exit 1
}
shift || true

reports=("$@")
if [ ${#reports[@]} -eq 0 ]; then
    reports=("$root"/examples/*.vor)
fi

tool=$build/tests/designer/vorlane_shots
if [ ! -x "$tool" ]; then
    echo "designer-screenshots: $tool missing; build the project first" >&2
    exit 1
fi
if ! command -v xvfb-run >/dev/null; then
    echo "designer-screenshots: xvfb-run missing (package xvfb)" >&2
    exit 1
fi

out=$build/screenshots
mkdir -p "$out"
status=0
for report in "${reports[@]}"; do
    report=$(realpath "$report")
    name=$(basename "$report" .vor)
    echo "designer-screenshots: $report"
    # Settings go to a folder of their own, so the user's recent list stays as it is.
    home=$(mktemp -d)
    if ! (cd "$(dirname "$report")" &&
          xvfb-run -a -s "-screen 0 1280x1024x24" \
              env QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$home" \
                  FONTCONFIG_FILE="$root/tests/fonts/fonts.conf" \
              "$tool" "$report" "$out/designer-$name"); then
        echo "designer-screenshots: $name was not shown (see the messages above)" >&2
        status=1
    fi
    rm -rf "$home"
done
echo "designer-screenshots: pictures in $out"
exit $status
