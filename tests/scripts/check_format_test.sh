#!/usr/bin/env bash
# scripts/check-format.sh over a throw-away repository with the project's .clang-format:
# a formatted file passes, a misformatted one fails and is named, and without --all only
# the files changed since the merge base with main are checked.
#   check_format_test.sh SOURCE_ROOT
set -euo pipefail
src=$(cd "${1:?usage: check_format_test.sh SOURCE_ROOT}" && pwd)
check="$src/scripts/check-format.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the check in the fixture repository; sets `out` and `rc`.
run() {
  rc=0
  out=$(bash "$check" --root "$tmp" "$@" 2>&1) || rc=$?
  printf '%s\n' "$out"
}

cd "$tmp"
git init -q -b main
git config user.email test@example.invalid
git config user.name test
cp "$src/.clang-format" .
mkdir -p lib
cat > lib/Good.cpp <<'CPP'
#include "lib/Good.h"

int twice(int value)
{
    return value * 2;
}
CPP
printf '%s\n' '#pragma once' '' 'int twice(int value);' > lib/Good.h
git add -A && git commit -qm base

run --all
[ $rc = 0 ] || fail "formatted tree rejected"
[[ "$out" == *"2 files formatted"* ]] || fail "formatted tree: not both files checked"

# Misformatted, and kept as a fixture under tests/data (which is left alone).
printf 'int  thrice( int value ){return value*3;}\n' > lib/Bad.cpp
mkdir -p tests/data && cp lib/Bad.cpp tests/data/Odd.cpp
run --all
[ $rc = 1 ] || fail "misformatted file passed (status $rc)"
[[ "$out" == *"  lib/Bad.cpp"* ]] || fail "misformatted file not named"
[[ "$out" != *"Good.cpp"* && "$out" != *"Odd.cpp"* ]] || fail "a file named that is not at fault"
git add -A && git commit -qm "bad file on main"

# On a branch, only what changed since the merge base counts: a formatted change passes
# although main holds a misformatted file...
git checkout -qb work
printf '\nint thrice(int value);\n' >> lib/Good.h
run
[ $rc = 0 ] || fail "changed formatted file rejected"
[[ "$out" == *"1 files formatted"* ]] || fail "changed files: expected exactly lib/Good.h"
git commit -qam "declare thrice"

# ...and a misformatted change fails, committed or not, new or edited.
printf 'int  four( ){return 4;}\n' > lib/New.cpp
run
[ $rc = 1 ] && [[ "$out" == *"  lib/New.cpp"* ]] || fail "untracked misformatted file passed"
git add lib/New.cpp && git commit -qm "new file"
run
[ $rc = 1 ] && [[ "$out" == *"  lib/New.cpp"* ]] || fail "committed misformatted file passed"
[[ "$out" != *"Bad.cpp"* ]] || fail "a file unchanged since the base was checked"
run HEAD
[ $rc = 0 ] || fail "an explicit base with nothing changed since it failed"

# Formatted as the message says, the file passes.
clang-format -i lib/New.cpp
run
[ $rc = 0 ] || fail "the file formatted by clang-format still fails"
echo "check-format: every case holds"
