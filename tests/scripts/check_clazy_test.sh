#!/usr/bin/env bash
# scripts/check-clazy.sh: every check it runs finds its fault in tests/data/clazy (and
# a finding kept out by a comment stays out); over a scratch folder, a file with a
# finding fails and is named, a clean one passes.
#   check_clazy_test.sh SOURCE_ROOT
set -euo pipefail
src=$(cd "${1:?usage: check_clazy_test.sh SOURCE_ROOT}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$src/scripts/check-clazy.sh" --self-test || fail "the fixture's faults are not all found"

cat > "$tmp/Finding.cpp" <<'CPP'
#include <QString>

QString name();

QString caption()
{
    auto text = name() + QStringLiteral(" PreScript");
    return text;
}
CPP
cat > "$tmp/Clean.cpp" <<'CPP'
#include <QString>

QString name();

QString caption()
{
    const QString text = name() + QStringLiteral(" PreScript");
    return text;
}
CPP
flags="-std=c++20 -fPIC -DQT_USE_QSTRINGBUILDER $(pkg-config --cflags Qt6Core)"
entry() { printf '{"directory": "%s", "command": "c++ %s -c %s -o %s.o", "file": "%s/%s"}' \
            "$tmp" "$flags" "$1" "$1" "$tmp" "$1"; }
printf '[%s,\n%s]\n' "$(entry Finding.cpp)" "$(entry Clean.cpp)" > "$tmp/compile_commands.json"

export VOR_CLAZY_CACHE= VOR_JOBS=2
rc=0
out=$(bash "$src/scripts/check-clazy.sh" -p "$tmp" "$tmp/Finding.cpp" "$tmp/Clean.cpp" 2>&1) || rc=$?
printf '%s\n' "$out"
[ $rc = 1 ] || fail "a finding passed (status $rc)"
[[ "$out" == *"FAILED $tmp/Finding.cpp"* ]] || fail "the file with the finding is not named"
[[ "$out" == *"Finding.cpp:7:5: warning: auto deduced to be QStringBuilder"* ]] ||
  fail "the finding is not shown"
[[ "$out" != *"FAILED $tmp/Clean.cpp"* ]] || fail "the clean file is named"

rc=0
out=$(bash "$src/scripts/check-clazy.sh" -p "$tmp" "$tmp/Clean.cpp" 2>&1) || rc=$?
printf '%s\n' "$out"
[ $rc = 0 ] || fail "the clean file failed (status $rc)"
echo "check-clazy: every case holds"
