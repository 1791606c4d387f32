#!/usr/bin/env bash
# scripts/lint-cache.sh over a scratch tree built by ninja: a file's key stays while
# nothing it was built from changes, and changes with a header it includes, with its
# compile command and with the analyser's identity; a file without ninja's record, or
# whose record names a file that is gone, gets no key.
#   lint_cache_test.sh SOURCE_ROOT
set -euo pipefail
src=$(cd "${1:?usage: lint_cache_test.sh SOURCE_ROOT}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=scripts/lint-cache.sh
source "$src/scripts/lint-cache.sh"

cd "$tmp"
mkdir -p src build
printf 'int a();\n' >src/a.h
printf '#include "a.h"\nint a() { return 1; }\n' >src/a.cpp
printf 'int b() { return 2; }\n' >src/b.cpp
printf 'int c() { return 3; }\n' >src/c.cpp
cat >build/build.ninja <<'NINJA'
rule cc
  command = c++ -MD -MF $out.d -o $out -c $in
  depfile = $out.d
  deps = gcc
build a.o: cc ../src/a.cpp
build b.o: cc ../src/b.cpp
build c.o: cc ../src/c.cpp
NINJA
# As CMake writes it: one entry a file, the command before the file.
database() {
  local sep=
  printf '[\n'
  for f in a b c; do
    printf '%s{\n  "directory": "%s/build",\n  "command": "c++ %s -o %s.o -c %s/src/%s.cpp",\n  "file": "%s/src/%s.cpp"\n}' \
      "$sep" "$tmp" "$1" "$f" "$tmp" "$f" "$tmp" "$f"
    sep=$',\n'
  done
  printf '\n]\n'
}
database -O1 >build/compile_commands.json
ninja -C build -v a.o b.o >/dev/null
echo "analyser 1" >identity
keys() { lint_keys build identity src/a.cpp src/b.cpp src/c.cpp | sort -k2; }
key() { printf '%s\n' "$1" | awk -v f="$2" '$2 == f { print $1 }'; }

first=$(keys)
printf '%s\n' "$first"
[ "$(printf '%s\n' "$first" | wc -l)" = 3 ] || fail "not one line a file"
[[ $(key "$first" src/a.cpp) =~ ^[0-9a-f]{64}$ ]] || fail "a built file has no key"
[ "$(key "$first" src/c.cpp)" = - ] || fail "a file ninja has no record of has a key"
[ "$(keys)" = "$first" ] || fail "the keys changed with nothing changed"

printf 'int a(); // changed\n' >src/a.h
now=$(keys)
[ "$(key "$now" src/a.cpp)" != "$(key "$first" src/a.cpp)" ] || fail "a header's change kept the key"
[ "$(key "$now" src/b.cpp)" = "$(key "$first" src/b.cpp)" ] || fail "another file's header changed b's key"

database -O2 >build/compile_commands.json
again=$(keys)
[ "$(key "$again" src/b.cpp)" != "$(key "$now" src/b.cpp)" ] || fail "a new compile command kept the key"

echo "analyser 2" >identity
other=$(keys)
[ "$(key "$other" src/b.cpp)" != "$(key "$again" src/b.cpp)" ] || fail "another analyser kept the key"

rm src/a.h
[ "$(key "$(keys)" src/a.cpp)" = - ] || fail "a file whose header is gone has a key"
echo "lint-cache: every case holds"
