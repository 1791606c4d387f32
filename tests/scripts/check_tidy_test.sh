#!/usr/bin/env bash
# scripts/check-tidy.sh over two files of a scratch folder with the project's .clang-tidy:
# one with a finding fails and is named, a clean one passes.
#   check_tidy_test.sh SOURCE_ROOT
set -euo pipefail
src=$(cd "${1:?usage: check_tidy_test.sh SOURCE_ROOT}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$src/.clang-tidy" "$tmp/"
cat > "$tmp/Finding.cpp" <<'CPP'
#include <string>
#include <utility>

std::string twice(std::string text)
{
    std::string moved = std::move(text);
    return moved + text;
}
CPP
cat > "$tmp/Clean.cpp" <<'CPP'
#include <string>
#include <utility>

std::string twice(std::string text)
{
    std::string moved = std::move(text);
    return moved + moved;
}
CPP
entry() { printf '{"directory": "%s", "command": "c++ -std=c++20 -c %s -o %s.o", "file": "%s/%s"}' \
            "$tmp" "$1" "$1" "$tmp" "$1"; }
printf '[%s,\n%s]\n' "$(entry Finding.cpp)" "$(entry Clean.cpp)" > "$tmp/compile_commands.json"

export VOR_TIDY_CACHE= VOR_JOBS=1
rc=0
out=$(bash "$src/scripts/check-tidy.sh" -p "$tmp" "$tmp/Finding.cpp" "$tmp/Clean.cpp" 2>&1) || rc=$?
printf '%s\n' "$out"
[ $rc = 1 ] || fail "a finding passed (status $rc)"
[[ "$out" == *"FAILED $tmp/Finding.cpp"* ]] || fail "the file with the finding is not named"
[[ "$out" == *"bugprone-use-after-move"* ]] || fail "the finding is not shown"
[[ "$out" != *"FAILED $tmp/Clean.cpp"* ]] || fail "the clean file is named"

rc=0
out=$(bash "$src/scripts/check-tidy.sh" -p "$tmp" "$tmp/Clean.cpp" 2>&1) || rc=$?
printf '%s\n' "$out"
[ $rc = 0 ] || fail "the clean file failed (status $rc)"
echo "check-tidy: every case holds"
