#!/usr/bin/env bash
# scripts/check-tidy.sh: every check .clang-tidy lists finds its fault in tests/data/tidy
# with the clang-tidy the script runs (those it performs only in part run by the one that
# performs them); over a scratch folder with the project's .clang-tidy, a file with a
# finding fails and is named, a clean one passes.
#   check_tidy_test.sh SOURCE_ROOT
set -euo pipefail
src=$(cd "${1:?usage: check_tidy_test.sh SOURCE_ROOT}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$src/scripts/check-tidy.sh" --self-test || fail "a listed check does not find its fault"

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
