#!/usr/bin/env bash
# scripts/tidy-partial-files.pl: which sources the second clang-tidy of check-tidy.sh
# parses for the checks the first performs only in part. A table of small sources, each
# named or not, and a header looked into once for the sources that include it.
#   tidy_partial_files_test.sh SOURCE_ROOT
set -euo pipefail
src=$(cd "${1:?usage: tidy_partial_files_test.sh SOURCE_ROOT}" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$tmp"
mkdir -p build src

# name|named (1) or not (0)|text
cases=(
  'const_local|1|QString f() { const QString s = g(); return s; }'
  'const_after_type|1|QString f() { QString const s = g(); return (s); }'
  'const_parameter|1|Big f(const Big big) { return big; }'
  'const_structured|1|Big f() { const auto [a, b] = g(); return a; }'
  'const_split_line|1|QString f()\n{\n    const QList<QString>\n        names = g();\n    return names;\n}'
  'const_reference|0|QString f() { const QString& s = g(); return s; }'
  'const_pointer|0|Big f() { const Big* p = g(); return p; }'
  'plain_local|0|QString f() { QString s = g(); return s; }'
  'other_function|0|void f()\n{\n    const QString s = g();\n}\nQString h()\n{\n    QString s;\n    return s;\n}'
  'std_string|1|int f() { return std::string(\"x\", 1).size(); }'
  'std_string_view|1|void f(std::string_view v);'
  'nothing|0|int f() { return 1; }'
)
: >objects
: >deps
for c in "${cases[@]}"; do
  IFS='|' read -r name want text <<<"$c"
  printf '%b\n' "$text" >"src/$name.cpp"
  printf 'src/%s.cpp\t%s.o\n' "$name" "$name" >>objects
  printf '%s.o: #deps 1, deps mtime 1 (VALID)\n    ../src/%s.cpp\n    /usr/include/stdio.h\n\n' \
    "$name" "$name" >>deps
done
# Two sources including a header with a const local returned: the header is looked
# into with the first of them.
printf 'inline Big f() { const Big b = g(); return b; }\n' >src/inline.h
for name in first_includer second_includer; do
  printf 'int %s();\n' "$name" >"src/$name.cpp"
  printf 'src/%s.cpp\t%s.o\n' "$name" "$name" >>objects
  printf '%s.o: #deps 2, deps mtime 1 (VALID)\n    ../src/%s.cpp\n    ../src/inline.h\n\n' \
    "$name" "$name" >>deps
done

named=$(perl "$src/scripts/tidy-partial-files.pl" \
  performance-no-automatic-move,bugprone-string-constructor build objects deps)
for c in "${cases[@]}"; do
  IFS='|' read -r name want _ <<<"$c"
  got=0
  grep -qx "src/$name.cpp" <<<"$named" && got=1
  [ "$got" = "$want" ] || fail "$name: named $got, expected $want"
done
grep -qx src/first_includer.cpp <<<"$named" || fail "the header's first includer is not named"
! grep -qx src/second_includer.cpp <<<"$named" || fail "the header was looked into twice"

# A check the selector knows nothing of: every source.
every=$(perl "$src/scripts/tidy-partial-files.pl" bugprone-dangling-handle build objects deps)
[ "$(wc -l <<<"$every")" = "$(wc -l <objects)" ] || fail "an unknown check does not take every source"
echo "tidy-partial-files: every case holds"
