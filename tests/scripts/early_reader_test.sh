#!/usr/bin/env bash
# Under `set -o pipefail` a pipeline fails when its writer does, and a writer fails (by
# SIGPIPE) when the reader after it stops before the end of its input: `grep -q` at its
# first match, `grep -m`, `grep -l`, `head`. Whether the writer was still writing then is
# a matter of timing, so such a pipeline answers at random on a loaded machine: a check
# reports a fixture case missing, a finding is taken as clean. The project's shell
# scripts that set pipefail give such a reader its input through a here-string or a
# process substitution instead. This test finds every pipe into such a reader in them,
# after showing on a table of lines that it finds what it is for.
#   early_reader_test.sh SOURCE_ROOT
set -euo pipefail
src=$(cd "${1:?usage: early_reader_test.sh SOURCE_ROOT}" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

# A pipe (not `||`) into grep with -q, -m or -l among its options, or into head.
early_reader='(^|[^|])\|[[:space:]]*((e|f)?grep([[:space:]]+[^|;&[:space:]]+)*[[:space:]]+-[A-Za-z]*[qml][A-Za-z0-9]*|head)([[:space:]]|$)'

# Each line, and whether it pipes into an early reader (1) or not (0).
cases=(
  "1|printf '%s\\n' \"\$out\" | grep -q x"
  "1|listed | grep -qx \"\$c\" || echo no"
  "1|locale -a 2>/dev/null | grep -E -q tr_TR"
  "1|cmd | grep -m1 x"
  "1|cmd | grep -l x -"
  "1|ls | head -n 3"
  "1|ls |head"
  "0|grep -q x <<<\"\$out\""
  "0|grep -q x < <(cmd)"
  "0|[ -z \"\$a\" ] || grep -qxF \"\$f\" list"
  "0|cmd | grep -c x"
  "0|cmd | grep -v -E '^(q|m)' | sort"
  "0|cmd | header_of x"
)
for c in "${cases[@]}"; do
  want=${c%%|*}
  line=${c#*|}
  got=0
  grep -q -E "$early_reader" <<<"$line" && got=1
  [ "$got" = "$want" ] || fail "the pattern takes \"$line\" as $got, not $want"
done

# Every shell script of the project that sets pipefail: scripts/, tests/ and .ci/, less
# this one (its table holds such lines on purpose).
found=
while IFS= read -r -d '' f; do
  [[ $f == *.sh ]] || grep -q -E '^#!.*sh' < <(head -n 1 "$f") || continue
  grep -q -E 'set -[a-z]*o pipefail|set -o pipefail' "$f" || continue
  hits=$(grep -n -E "$early_reader" "$f" | grep -v -E '^[0-9]+:[[:space:]]*#' || true)
  [ -z "$hits" ] || found+=$(sed "s|^|${f#"$src"/}:|" <<<"$hits")$'\n'
done < <(find "$src/scripts" "$src/tests" "$src/.ci" -type f \
           \( -name '*.sh' -o -name run -o -perm -u+x \) ! -path '*/data/*' \
           ! -name early_reader_test.sh -print0)
if [ -n "$found" ]; then
  printf '%s' "$found" >&2
  fail "a pipe into a reader that may stop early, under pipefail (see above)"
fi
echo "early_reader: no pipe into a reader that stops early under pipefail"
