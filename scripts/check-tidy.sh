#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the C++ sources of the folders
# named (default: the folders kept clean, as CI checks them) and fails naming each
# finding. It reads the compile commands of a configured and built tree (generated
# headers included), build/ unless -p names another.
#
#   scripts/check-tidy.sh                     the folders kept clean
#   scripts/check-tidy.sh FOLDER|FILE …       those folders (with their subfolders) or files
#   scripts/check-tidy.sh -p BUILD_DIR …      the compile commands of BUILD_DIR
#
# VOR_JOBS sets the parallel runs (default: every core this process may use);
# CLANG_TIDY names the program (default: clang-tidy). Sources the tree does not
# compile (in the build's configuration) are left out. Exit status 1 on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders clean under .clang-tidy: CI keeps them so.
clean_folders=(platform common propcache output scripting report objects typelens/description)

build=build
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -p) build="${2:?-p needs a build folder}"; shift ;;
    -h|--help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "check-tidy: unknown option $1" >&2; exit 2 ;;
    *) targets+=("${1%/}") ;;
  esac
  shift
done
[ ${#targets[@]} -gt 0 ] || targets=("${clean_folders[@]}")
clang_tidy=${CLANG_TIDY:-clang-tidy}
jobs=${VOR_JOBS:-$(nproc)}
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "check-tidy: no $database: configure and build $build first" >&2
  exit 2
fi
command -v "$clang_tidy" >/dev/null || {
  echo "check-tidy: $clang_tidy not found (scripts/install-deps.sh installs it)" >&2
  exit 2
}

# The sources the build compiles, as paths relative to the tree.
compiled=$(grep -o '"file": *"[^"]*"' "$database" | sed 's/^"file": *"//; s/"$//' |
           sed "s#^$(pwd)/##" | sort -u)
files=()
for target in "${targets[@]}"; do
  if [ -f "$target" ]; then
    pattern="^${target}\$"
  else
    pattern="^${target}/[^ ]*\\.cpp\$"
  fi
  while IFS= read -r f; do
    [ -n "$f" ] && files+=("$f")
  done < <(printf '%s\n' "$compiled" | grep -E "$pattern" || true)
done
if [ ${#files[@]} = 0 ]; then
  echo "check-tidy: nothing of ${targets[*]} is compiled in $build" >&2
  exit 2
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$SECONDS
status=0
# One clang-tidy per file; each prints its findings only (--quiet), in one piece.
printf '%s\0' "${files[@]}" |
  xargs -0 -P "$jobs" -I{} sh -c 'out=$("$0" -p "$1" --quiet "$2" 2>&1) || { printf "%s\n" "$out"; echo "check-tidy: FAILED $2"; }' \
    "$clang_tidy" "$build" {} >"$log" || status=1
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log" || true
failed=$(grep -c '^check-tidy: FAILED ' "$log" || true)
if [ "$failed" != 0 ] || [ $status != 0 ]; then
  echo "check-tidy: findings in $failed of ${#files[@]} files ($((SECONDS - start)) s)" >&2
  exit 1
fi
echo "check-tidy: ${#files[@]} files clean ($((SECONDS - start)) s)"
