#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the C++ sources of the folders
# named (default: the folders kept clean, as CI checks them) and fails naming each
# finding. It reads the compile commands of a configured and built tree (generated
# headers included), build/ unless -p names another.
#
#   scripts/check-tidy.sh                     the folders kept clean
#   scripts/check-tidy.sh FOLDER|FILE …       those folders (with their subfolders) or files
#   scripts/check-tidy.sh -p BUILD_DIR …      the compile commands of BUILD_DIR
#   scripts/check-tidy.sh --self-test         every check .clang-tidy lists still finds
#                                             its fault in tests/data/tidy, a row a check
#
# VOR_JOBS sets the parallel runs (default: every core this process may use);
# CLANG_TIDY names the program (default: clang-tidy-22 where installed, else clang-tidy).
# A check that program performs only in part here runs with the clang-tidy that
# performs it as well (`partial` below), over the sources it can find anything in.
# Sources the tree does not compile (in the build's configuration) are left out. Exit
# status 1 on a finding.
#
# A file found clean is remembered under VOR_TIDY_CACHE (default ~/.cache/vorlane-tidy;
# empty: remember nothing) by a hash of clang-tidy's version, .clang-tidy, the file's
# compile command and every file its object was built from (ninja's record of the
# headers; scripts/lint-cache.sh), so it is checked again only when one of those changed.
set -euo pipefail
cd "$(dirname "$0")/.."

# The folders clean under .clang-tidy: CI keeps them so.
clean_folders=(platform common propcache output scripting report objects editing typelens/description)

# Checks that one clang-tidy performs only in part on this tree (with the standard library
# the build uses, libstdc++ 12), each line "VERSION OTHER CHECK…": with clang-tidy VERSION
# the CHECKs run with clang-tidy-OTHER as well. --self-test finds such a check: its
# fixture's cases go unreported.
#   performance-no-automatic-move  22 leaves out a const local returned where clang would
#                                  build it in the caller's place (NRVO); GCC, which builds
#                                  the programs, copies it in more of those places
#   bugprone-string-constructor    22 finds nothing in std::string's constructors
#   bugprone-dangling-handle       14 finds nothing in std::string_view
partial=(
  "22 14 performance-no-automatic-move bugprone-string-constructor"
  "14 22 bugprone-dangling-handle"
)

# The checks of .clang-tidy's list, one a line.
listed_checks() {
  sed -n '/^Checks:/,/^[A-Za-z]/p' .clang-tidy | grep -E '^ +[a-z][a-z0-9.-]*,?$' | tr -d ' ,'
}

# Runs the checks over one file: .clang-tidy's with $TIDY_PROGRAM, then those it performs
# only in part with $TIDY_OTHER. Prints what they report; fails on a finding.
tidy_file() {
  local file=$1 status=0
  # Deprecated calls are the compilers' to report (-Wall, as errors); newer clang-tidy
  # also reports those that the standard library's own templates make.
  "$TIDY_PROGRAM" -p "$TIDY_COMMANDS" --quiet --extra-arg=-Wno-deprecated-declarations \
    "$file" 2>&1 || status=1
  # The other clang-tidy parses only the files those checks can find anything in
  # (TIDY_OTHER_FILES lists them; unset: every file).
  if [ -n "${TIDY_OTHER:-}" ] &&
     { [ -z "${TIDY_OTHER_FILES:-}" ] || grep -qxF "$file" "$TIDY_OTHER_FILES"; }; then
    "$TIDY_OTHER" -p "$TIDY_COMMANDS" --quiet --extra-arg=-Wno-deprecated-declarations \
      --checks="-*,$TIDY_OTHER_CHECKS" "$file" 2>&1 || status=1
  fi
  return $status
}

# One file, and the key to remember it by when it is clean (empty: none). Prints the
# findings and a FAILED line when there are some.
if [ "${1:-}" = "--one" ]; then
  file=$2
  key=$3
  if out=$(tidy_file "$file"); then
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
self_test=0
while [ $# -gt 0 ]; do
  case "$1" in
    -p) build="${2:?-p needs a build folder}"; shift ;;
    --self-test) self_test=1 ;;
    -h|--help) sed -n '2,22s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "check-tidy: unknown option $1" >&2; exit 2 ;;
    *) targets+=("${1%/}") ;;
  esac
  shift
done
[ ${#targets[@]} -gt 0 ] || targets=("${clean_folders[@]}")
default_tidy=clang-tidy
command -v clang-tidy-22 >/dev/null && default_tidy=clang-tidy-22
export TIDY_PROGRAM=${CLANG_TIDY:-$default_tidy}
command -v "$TIDY_PROGRAM" >/dev/null || {
  echo "check-tidy: $TIDY_PROGRAM not found (scripts/install-deps.sh installs it)" >&2
  exit 2
}
# The checks this program performs only in part, and the clang-tidy that performs them.
version=$("$TIDY_PROGRAM" --version | sed -n 's/.*LLVM version \([0-9]*\).*/\1/p')
export TIDY_OTHER='' TIDY_OTHER_CHECKS=''
other_missing=
for line in "${partial[@]}"; do
  read -r mine other checks <<<"$line"
  [ "$mine" = "$version" ] || continue
  if command -v "clang-tidy-$other" >/dev/null; then
    TIDY_OTHER=clang-tidy-$other
    TIDY_OTHER_CHECKS=$(printf '%s' "$checks" | tr ' ' ',')
  else
    other_missing="clang-tidy-$other is not installed: the checks $checks, which $TIDY_PROGRAM performs only in part, run in part"
    echo "check-tidy: $other_missing" >&2
  fi
done

# The fixture: one file with the faults of every listed check, on lines whose comment
# names the check; compiled by a command made here, and checked as any file is (tidy_file).
# Each listed check must report each line that expects it, and nothing else may be
# reported.
if [ $self_test = 1 ]; then
  fixture=tests/data/tidy/faults.cpp
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  cp "$fixture" "$dir/faults.cpp"
  cp .clang-tidy "$dir/.clang-tidy"
  printf '[{"directory": "%s", "file": "%s", "command": "c++ -std=c++20 -c %s"}]\n' \
    "$dir" "$dir/faults.cpp" "$dir/faults.cpp" >"$dir/compile_commands.json"
  export TIDY_COMMANDS=$dir
  expected=$(grep -n -E '// expect: [a-z]' "$fixture" |
             sed -E 's/^([0-9]+):.*expect: ([a-z0-9.-]+).*$/\1 \2/' | sort -u)
  found=$({ tidy_file "$dir/faults.cpp" || true; } |
          sed -n -E 's#^'"$dir"'/faults\.cpp:([0-9]+):[0-9]+: (warning|error): .*\[([a-z0-9.-]+)(,-warnings-as-errors)?\]$#\1 \3#p' |
          sort -u)
  status=0
  by="$TIDY_PROGRAM${TIDY_OTHER:+, and $TIDY_OTHER for $TIDY_OTHER_CHECKS}"
  while IFS= read -r check; do
    want=$(printf '%s\n' "$expected" | awk -v c="$check" '$2 == c {print $1}' | tr '\n' ' ')
    got=$(printf '%s\n' "$found" | awk -v c="$check" '$2 == c {print $1}' | tr '\n' ' ')
    if [ -z "$want" ]; then
      echo "check-tidy self-test: $check: FAILED: no line of $fixture expects it"
      status=1
    elif [ "$want" != "$got" ]; then
      got=${got% }
      echo "check-tidy self-test: $check: FAILED: lines ${want% } expect it, reported at: ${got:-none}"
      status=1
    else
      echo "check-tidy self-test: $check: reported at lines ${want% }"
    fi
  done < <(listed_checks)
  # Reports of checks the list does not name (a compiler error in the fixture, say).
  extra=$(printf '%s\n' "$found" | awk 'NF' |
          while read -r line check; do
            grep -qx "$check" < <(listed_checks) || echo "$line $check"
          done)
  if [ -n "$extra" ]; then
    echo "check-tidy self-test: FAILED: reported besides the listed checks:"
    printf '  line %s\n' "$extra"
    status=1
  fi
  if [ $status = 0 ]; then
    echo "check-tidy self-test: every listed check finds its fault ($by)"
  else
    [ -z "$other_missing" ] || echo "check-tidy self-test: $other_missing"
    echo "check-tidy self-test: FAILED with $by" >&2
  fi
  exit $status
fi

export TIDY_BUILD=$build
export TIDY_DATABASE="$build/compile_commands.json"
export VOR_TIDY_CACHE=${VOR_TIDY_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/vorlane-tidy}
jobs=${VOR_JOBS:-$(nproc)}
if [ ! -f "$TIDY_DATABASE" ]; then
  echo "check-tidy: no $TIDY_DATABASE: configure and build $build first" >&2
  exit 2
fi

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
other_files=$(mktemp -d)
trap 'rm -rf "$log" "$identity" "$other_files"' EXIT
# A parse by the second clang-tidy costs nearly what one by the first does: it runs
# only over the sources whose text (or a header's of the tree they include) holds what
# its checks look for (scripts/tidy-partial-files.pl).
if [ -n "$TIDY_OTHER" ]; then
  printf '%s\n' "${files[@]}" >"$other_files/sources"
  lint_objects "$TIDY_BUILD" "$other_files/sources" | cut -f1,2 >"$other_files/objects"
  cut -f2 "$other_files/objects" | (cd "$TIDY_BUILD" && xargs -r ninja -t deps) \
    >"$other_files/deps" 2>/dev/null || true
  perl scripts/tidy-partial-files.pl "$TIDY_OTHER_CHECKS" "$TIDY_BUILD" "$other_files/objects" \
    "$other_files/deps" >"$other_files/list"
  export TIDY_OTHER_FILES=$other_files/list
fi
start=$SECONDS
{ "$TIDY_PROGRAM" --version && cat .clang-tidy; [ -z "$TIDY_OTHER" ] ||
    { "$TIDY_OTHER" --version && echo "$TIDY_OTHER_CHECKS"; }; } >"$identity"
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
