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
# CLANG_TIDY names the program (default: clang-tidy-22 where installed, else clang-tidy;
# both find the same in this tree). Sources the tree does not
# compile (in the build's configuration) are left out. Exit status 1 on a finding.
#
# A file found clean is remembered under VOR_TIDY_CACHE (default ~/.cache/vorlane-tidy;
# empty: remember nothing) by a hash of clang-tidy's version, .clang-tidy, the file's
# compile command and every file its object was built from (ninja's record of the
# headers; scripts/lint-cache.sh), so it is checked again only when one of those changed.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders clean under .clang-tidy: CI keeps them so.
clean_folders=(platform common propcache output scripting report objects editing typelens/description)

# One file, and the key to remember it by when it is clean (empty: none). Prints the
# findings and a FAILED line when there are some.
if [ "${1:-}" = "--one" ]; then
  file=$2
  key=$3
  # Deprecated calls are the compilers' to report (-Wall, as errors); newer clang-tidy
  # also reports those that the standard library's own templates make.
  if out=$("$TIDY_PROGRAM" -p "$TIDY_COMMANDS" --quiet --extra-arg=-Wno-deprecated-declarations \
      "$file" 2>&1); then
    if [ -n "$key" ]; then
      mkdir -p "$VOR_TIDY_CACHE" && touch "$VOR_TIDY_CACHE/$key"
    fi
  else
    printf '%s\n' "$out"
    echo "check-tidy: FAILED $file"
  fi
  exit 0
fi

build=build
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    -p) build="${2:?-p needs a build folder}"; shift ;;
    -h|--help) sed -n '2,18s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "check-tidy: unknown option $1" >&2; exit 2 ;;
    *) targets+=("${1%/}") ;;
  esac
  shift
done
[ ${#targets[@]} -gt 0 ] || targets=("${clean_folders[@]}")
default_tidy=clang-tidy
command -v clang-tidy-22 >/dev/null && default_tidy=clang-tidy-22
export TIDY_PROGRAM=${CLANG_TIDY:-$default_tidy}
export TIDY_BUILD=$build
export TIDY_DATABASE="$build/compile_commands.json"
export VOR_TIDY_CACHE=${VOR_TIDY_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/vorlane-tidy}
jobs=${VOR_JOBS:-$(nproc)}
if [ ! -f "$TIDY_DATABASE" ]; then
  echo "check-tidy: no $TIDY_DATABASE: configure and build $build first" >&2
  exit 2
fi
command -v "$TIDY_PROGRAM" >/dev/null || {
  echo "check-tidy: $TIDY_PROGRAM not found (scripts/install-deps.sh installs it)" >&2
  exit 2
}

# shellcheck source=scripts/lint-cache.sh
source scripts/lint-cache.sh
TIDY_COMMANDS=$(lint_database "$build")
export TIDY_COMMANDS
files=()
while IFS= read -r f; do
  files+=("$f")
done < <(lint_sources "$TIDY_DATABASE" "${targets[@]}")
if [ ${#files[@]} = 0 ]; then
  echo "check-tidy: nothing of ${targets[*]} is compiled in $build" >&2
  exit 2
fi

log=$(mktemp)
identity=$(mktemp)
trap 'rm -f "$log" "$identity"' EXIT
start=$SECONDS
{ "$TIDY_PROGRAM" --version && cat .clang-tidy; } >"$identity"
# Each file with its key, less those a clean run of the same inputs is remembered for.
status=0
lint_pending "$VOR_TIDY_CACHE" "$TIDY_BUILD" "$identity" "${files[@]}" |
  xargs -0 -r -P "$jobs" -n 2 bash "$0" --one >"$log" || status=1
grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log" || true
failed=$(grep -c '^check-tidy: FAILED ' "$log" || true)
if [ "$failed" != 0 ] || [ $status != 0 ]; then
  echo "check-tidy: findings in $failed of ${#files[@]} files ($((SECONDS - start)) s)" >&2
  exit 1
fi
echo "check-tidy: ${#files[@]} files clean ($((SECONDS - start)) s)"
