#!/usr/bin/env bash
# Runs clazy, the Qt-aware analyser built on clang, over the program's C++ sources (the
# folders named, default: every folder of the program, tests and generated code left
# out) with the checks below, and fails naming each finding. It reads the compile
# commands of a configured and built tree (generated headers included), build/ unless -p
# names another.
#
#   scripts/check-clazy.sh                     the program's folders
#   scripts/check-clazy.sh FOLDER|FILE …       those folders (with their subfolders) or files
#   scripts/check-clazy.sh -p BUILD_DIR …      the compile commands of BUILD_DIR
#   scripts/check-clazy.sh --self-test         the checks still find the faults of
#                                              tests/data/clazy, run either way
#   scripts/check-clazy.sh --plugin-flags      the options that make clang run the same
#                                              checks as a compiler plugin
#   scripts/check-clazy.sh --except-plugin DIR …  leaves out the sources that the build
#                                              tree DIR compiles with those options
#
# VOR_JOBS sets the parallel runs (default: every core this process may use);
# CLAZY names the program (default: clazy-standalone). Sources the tree does not compile
# are left out. Exit status 1 on a finding. A finding that is sound is kept out where it
# stands, saying why: `// clazy:exclude=CHECK reason`.
#
# The sanitizer tree (scripts/sanitizer-tree.sh) is built with clang and the plugin
# options: it checks the program's engine sources while it compiles them, each finding an
# error of its build (-Werror), so scripts/test.sh runs this script only over the
# sources that tree does not build (--except-plugin build-asan): the widgets, the
# windowed programs and the benchmarks.
#
# A file found clean is remembered under VOR_CLAZY_CACHE (default ~/.cache/vorlane-clazy;
# empty: remember nothing) by a hash of clazy's version, the checks, the file's compile
# command and every file its object was built from (ninja's record of the headers;
# scripts/lint-cache.sh), so it is checked again only when one of those changed.
set -euo pipefail
cd "$(dirname "$0")/.."

# The program's folders: everything the programs and libraries are built from. Tests
# are left out (their fixtures build on purpose what the program must not); so are the
# files the build generates (moc, resources).
program_folders=(platform common propcache output typelens scripting report objects editing
                 widgets preview dialogs viewer designer bench fuzz)

# Checks that find faults, each with few false alarms here:
#  auto-unexpected-qstringbuilder  an `auto` or a lambda's deduced return type holding a
#                                  QStringBuilder, which keeps references to temporaries
#                                  that are gone when it is turned into a QString
#  returning-data-from-temporary   data()/constData() of a temporary QByteArray returned
#  temporary-iterator              an iterator kept into a temporary container
#  writing-to-temporary            a setter called on a temporary (the change is lost)
#  detaching-temporary             a non-const call on a temporary container
#  wrong-qevent-cast               a QEvent cast to the class of another event type
#  connect-non-signal              connect() given a method that is no signal
#  lambda-in-connect               a connected lambda holding locals by reference
#  connect-3arg-lambda             a lambda connected without a context object, so it
#                                  outlives the objects it uses
#  child-event-qobject-cast        qobject_cast in childEvent (the child is half built
#                                  or half destroyed)
#  post-event                      an event on the stack handed to postEvent
#  mutable-container-key           a QPointer or other changing key in a QMap or QHash
#  overridden-signal               a signal hiding one of a base class
# Left out: strict-iterators (Qt 6 containers take const_iterators in erase, so it
# flags sound code), range-loop-detach (a copy, not a fault), and the style checks.
checks=auto-unexpected-qstringbuilder,returning-data-from-temporary,temporary-iterator
checks+=,writing-to-temporary,detaching-temporary,wrong-qevent-cast,connect-non-signal
checks+=,lambda-in-connect,connect-3arg-lambda,child-event-qobject-cast,post-event
checks+=,mutable-container-key,overridden-signal

# The options that load clazy into clang (the plugin beside clazy-standalone, the same
# library) and run the checks above; clang then reports each finding as a warning of its
# own, an error under -Werror.
plugin_flags() {
  local plugin program
  program=$(command -v "${CLAZY:-clazy-standalone}" || true)
  plugin=ClazyPlugin.so
  if [ -n "$program" ]; then
    for f in "$(dirname "$(readlink -f "$program")")"/../lib/*/ClazyPlugin.so; do
      [ -f "$f" ] && plugin=$(readlink -f "$f") && break
    done
  fi
  echo "-Xclang -load -Xclang $plugin -Xclang -add-plugin -Xclang clazy -Xclang -plugin-arg-clazy -Xclang $checks"
}

# One file, and the key to remember it by when it is clean (empty: none). Prints the
# findings and a FAILED line when there are some.
if [ "${1:-}" = "--one" ]; then
  file=$2
  key=$3
  # The compiler's own warnings are the build's business (and clang's differ from the
  # build's gcc): only clazy's are asked for.
  rc=0
  out=$("$CLAZY_PROGRAM" -p "$CLAZY_COMMANDS" --checks="$CLAZY_CHECKS" \
          --extra-arg=-Wno-everything --extra-arg=-Wno-error "$file" 2>&1) || rc=$?
  if [ $rc = 0 ] && ! grep -q -E '(warning|error): ' <<<"$out"; then
    if [ -n "$key" ]; then
      mkdir -p "$VOR_CLAZY_CACHE" && touch "$VOR_CLAZY_CACHE/$key"
    fi
  else
    printf '%s\n' "$out"
    echo "check-clazy: FAILED $file"
  fi
  exit 0
fi

build=build
targets=()
self_test=0
plugin_tree=
while [ $# -gt 0 ]; do
  case "$1" in
    -p) build="${2:?-p needs a build folder}"; shift ;;
    --self-test) self_test=1 ;;
    --plugin-flags) plugin_flags; exit 0 ;;
    --except-plugin) plugin_tree="${2:?--except-plugin needs a build folder}"; shift ;;
    -h|--help) sed -n '2,32s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "check-clazy: unknown option $1" >&2; exit 2 ;;
    *) targets+=("${1%/}") ;;
  esac
  shift
done
export CLAZY_PROGRAM=${CLAZY:-clazy-standalone}
export CLAZY_BUILD=$build
export CLAZY_DATABASE="$build/compile_commands.json"
export CLAZY_CHECKS=$checks
export VOR_CLAZY_CACHE=${VOR_CLAZY_CACHE-${XDG_CACHE_HOME:-$HOME/.cache}/vorlane-clazy}
jobs=${VOR_JOBS:-$(nproc)}
command -v "$CLAZY_PROGRAM" >/dev/null || {
  echo "check-clazy: $CLAZY_PROGRAM not found (scripts/install-deps.sh installs it)" >&2
  exit 2
}

# The fixture: one file with a known fault per check, compiled by a command made here
# (Qt's flags from pkg-config), once by clazy-standalone and once by clang with the plugin
# options under -Werror, as the sanitizer tree compiles. Each check must report the lines
# whose comment names it, and nothing else may be reported; the compiler must fail.
if [ $self_test = 1 ]; then
  fixture=tests/data/clazy/faults.cpp
  dir=$(mktemp -d)
  trap 'rm -rf "$dir"' EXIT
  cp "$fixture" "$dir/faults.cpp"
  flags="-std=c++20 -fPIC -DQT_USE_QSTRINGBUILDER $(pkg-config --cflags Qt6Widgets)"
  printf '[{"directory": "%s", "file": "%s", "command": "c++ %s -c %s"}]\n' \
    "$dir" "$dir/faults.cpp" "$flags" "$dir/faults.cpp" >"$dir/compile_commands.json"
  # "LINE CHECK" pairs: what the fixture's comments expect.
  expected=$(grep -n -E '^ *[^ /].*// expect: [a-z]' "$fixture" |
             sed -E 's/^([0-9]+):.*expect: (.*)$/\1 \2/' |
             while read -r line names; do for n in $names; do echo "$line $n"; done; done |
             sort -u)
  status=0
  for check in ${checks//,/ }; do
    if ! grep -q " $check\$" <<<"$expected"; then
      echo "check-clazy: $fixture has no case of $check" >&2
      status=1
    fi
  done
  # Compares what one run (its name, its output and, for the compiler, whether it
  # failed) reported with the expected pairs.
  compare() {
    local name=$1 out=$2 failed=$3 found missed unexpected
    found=$(printf '%s\n' "$out" |
            sed -n -E 's/^.*faults\.cpp:([0-9]+):[0-9]+: (warning|error): .*\[-Wclazy-([a-z0-9-]+)\]$/\1 \3/p' |
            sort -u)
    missed=$(comm -23 <(printf '%s\n' "$expected") <(printf '%s\n' "$found"))
    unexpected=$(comm -13 <(printf '%s\n' "$expected") <(printf '%s\n' "$found"))
    if [ -n "$missed" ] || [ -n "$unexpected" ] || [ "$failed" = no ] ||
       ! grep -q 'generated\.$' <<<"$out"; then
      printf '%s\n' "$out" >&2
      [ -z "$missed" ] || printf "check-clazy ($name): not reported at %s:%s\n" $missed >&2
      [ -z "$unexpected" ] ||
        printf "check-clazy ($name): reported, not expected, at %s:%s\n" $unexpected >&2
      [ "$failed" != no ] || echo "check-clazy ($name): the findings did not fail the build" >&2
      status=1
    fi
  }
  out=$("$CLAZY_PROGRAM" -p "$dir" --checks="$CLAZY_CHECKS" --extra-arg=-Wno-everything \
          "$dir/faults.cpp" 2>&1) || true
  compare clazy-standalone "$out" -
  rc=0
  # shellcheck disable=SC2046,SC2086 # the options are words
  out=$(cd "$dir" && ${CLANGXX:-clang++} -fsyntax-only $flags -Wall -Wextra -Werror \
          $(plugin_flags) faults.cpp 2>&1) || rc=$?
  failed=no
  [ $rc = 0 ] || failed=yes
  compare plugin "$out" $failed
  [ $status = 0 ] && echo "check-clazy: every check finds its fault in $fixture, either way"
  exit $status
fi

if [ ! -f "$CLAZY_DATABASE" ]; then
  echo "check-clazy: no $CLAZY_DATABASE: configure and build $build first" >&2
  exit 2
fi
[ ${#targets[@]} -gt 0 ] || targets=("${program_folders[@]}")

# shellcheck source=scripts/lint-cache.sh
source scripts/lint-cache.sh
CLAZY_COMMANDS=$(lint_database "$build")
export CLAZY_COMMANDS
files=()
while IFS= read -r f; do
  files+=("$f")
done < <(lint_sources "$CLAZY_DATABASE" "${targets[@]}")
if [ ${#files[@]} = 0 ]; then
  echo "check-clazy: nothing of ${targets[*]} is compiled in $build" >&2
  exit 2
fi
# Less the sources that the tree named compiles with the plugin options: its build
# reports their findings.
if [ -n "$plugin_tree" ]; then
  if [ ! -f "$plugin_tree/compile_commands.json" ]; then
    echo "check-clazy: no $plugin_tree/compile_commands.json: configure $plugin_tree first" >&2
    exit 2
  fi
  # The files whose entry there carries those options (lint_objects: FILE, OBJECT,
  # COMMAND), and the others.
  covered=$(lint_objects "$plugin_tree" <(printf '%s\n' "${files[@]}") |
            awk -F '\t' -v flags=" $(plugin_flags) " 'index($3, flags) { print $1 }')
  mapfile -t left < <(printf '%s\n' "${files[@]}" | grep -v -x -F -f <(printf '%s\n' "$covered"))
  echo "check-clazy: $((${#files[@]} - ${#left[@]})) of ${#files[@]} files left to the build of $plugin_tree"
  files=("${left[@]}")
  if [ ${#files[@]} = 0 ]; then
    exit 0
  fi
fi

log=$(mktemp)
identity=$(mktemp)
trap 'rm -f "$log" "$identity"' EXIT
start=$SECONDS
{ "$CLAZY_PROGRAM" --version && printf '%s\n' "$CLAZY_CHECKS"; } >"$identity"
# Each file with its key, less those a clean run of the same inputs is remembered for.
status=0
lint_pending "$VOR_CLAZY_CACHE" "$CLAZY_BUILD" "$identity" "${files[@]}" |
  xargs -0 -r -P "$jobs" -n 2 bash "$0" --one >"$log" || status=1
grep -v -E '^[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$' "$log" || true
failed=$(grep -c '^check-clazy: FAILED ' "$log" || true)
if [ "$failed" != 0 ] || [ $status != 0 ]; then
  echo "check-clazy: findings in $failed of ${#files[@]} files ($((SECONDS - start)) s)" >&2
  exit 1
fi
echo "check-clazy: ${#files[@]} files clean ($((SECONDS - start)) s)"
