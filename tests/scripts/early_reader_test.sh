#!/usr/bin/env bash
# Under `set -o pipefail` a pipeline fails when its writer does, and a writer fails (by
# SIGPIPE) when the reader after it stops before the end of its input: `grep -q` at its
# first match, `grep -m`, `grep -l`, `head`, `sed q`, `awk … exit`, `read`, `cmp`. Whether the writer was still writing then is
# a matter of timing, so such a pipeline answers at random on a loaded machine: a check
# reports a fixture case missing, a finding is taken as clean. The project's shell
# scripts that set pipefail (and those they source) give such a reader its input through
# a here-string or a process substitution instead. This test finds every pipe into such a reader in them,
# after showing on a table of lines that it finds what it is for.
#   early_reader_test.sh SOURCE_ROOT
set -euo pipefail
src=$(cd "${1:?usage: early_reader_test.sh SOURCE_ROOT}" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

# A pipe (not `||`) into a reader that may stop before its input ends: grep with -q, -m,
# -l or -L (or their long names), head, sed with a q command, awk with exit, read (one
# line), cmp (stops at the first difference). A command may be preceded by assignments
# (`IFS= read`).
grep_early='(e|f)?grep([[:space:]]+[^|;&[:space:]]+)*[[:space:]]+(-[A-Za-z]*[qmlL][A-Za-z0-9]*|--(quiet|silent|max-count|files-with-matches|files-without-match))'
sed_early="sed([[:space:]]+[^|;&[:space:]]+)*[[:space:]]+([^|&[:space:]]*[0-9/;{}\$'\"])?[qQ][0-9]*([;}'\"[:space:]]|$)"
awk_early='(g|m)?awk[[:space:]][^|]*[^A-Za-z0-9_]exit([^A-Za-z0-9_]|$)'
early_reader="(^|[^|])\\|[[:space:]]*([A-Za-z_][A-Za-z0-9_]*=[^[:space:]]*[[:space:]]+)*(${grep_early}|${sed_early}|${awk_early}|(head|read|cmp)([[:space:]]|$))"
# A line that sets pipefail, in any spelling of set's options.
sets_pipefail='^[^#]*(^|[[:space:];&|])set[[:space:]]+(-[A-Za-z]+[[:space:]]+)*(-[A-Za-z]*o[[:space:]]+pipefail|-o[[:space:]]+pipefail)'
# A line that sources another script: its path's last part.
sources='^[[:space:]]*(source|\.)[[:space:]]+'

# Each line, and whether it pipes into an early reader (1) or not (0).
cases=(
  "1|printf '%s\\n' \"\$out\" | grep -q x"
  "1|listed | grep -qx \"\$c\" || echo no"
  "1|locale -a 2>/dev/null | grep -E -q tr_TR"
  "1|cmd | grep -m1 x"
  "1|cmd | grep -l x -"
  "1|cmd | grep -L x -"
  "1|cmd | grep --quiet x"
  "1|cmd | grep -E --silent x"
  "1|cmd | grep --max-count=1 x"
  "1|cmd | grep --files-with-matches x -"
  "1|ls | head -n 3"
  "1|ls |head"
  "1|cmd | sed q"
  "1|cmd | sed 1q"
  "1|cmd | sed -n '1p;q'"
  "1|cmd | sed -e '/x/q'"
  "1|cmd | sed -n '/x/{p;q}'"
  "1|cmd | awk 'NR == 1 { print; exit }'"
  "1|cmd | awk '/x/{exit 1}'"
  "1|cmd | read -r first"
  "1|cmd | IFS= read -r first"
  "1|cmd | cmp -s - expected"
  "0|grep -q x <<<\"\$out\""
  "0|grep -q x < <(cmd)"
  "0|[ -z \"\$a\" ] || grep -qxF \"\$f\" list"
  "0|cmd | grep -c x"
  "0|cmd | grep -v -E '^(q|m)' | sort"
  "0|cmd | header_of x"
  "0|cmd | sed 's/q/x/'"
  "0|cmd | sed -n 's/^quiet=//p'"
  "0|cmd | awk '{ print \$1 }'"
  "0|cmd | awk '{ n++ } END { print n }'"
  "0|cmd | while read -r line; do :; done"
  "0|cmd | sort | uniq -c"
)
for c in "${cases[@]}"; do
  want=${c%%|*}
  line=${c#*|}
  got=0
  grep -q -E "$early_reader" <<<"$line" && got=1
  [ "$got" = "$want" ] || fail "the pattern takes \"$line\" as $got, not $want"
done
# Each spelling of pipefail (1) and lines that do not set it (0).
pipefail_cases=(
  "1|set -euo pipefail"
  "1|set -Eeuo pipefail"
  "1|set -o pipefail"
  "1|set -e -o pipefail"
  "1|  set -eo pipefail; cd x"
  "0|set -eu"
  "0|# set -o pipefail"
  "0|set +o pipefail"
)
for c in "${pipefail_cases[@]}"; do
  want=${c%%|*}
  line=${c#*|}
  got=0
  grep -q -E "$sets_pipefail" <<<"$line" && got=1
  [ "$got" = "$want" ] || fail "the pipefail pattern takes \"$line\" as $got, not $want"
done

# Lists the lines piping into an early reader in the shell scripts under the folders
# given (first argument: the root their names are shown from), in those that set
# pipefail or are sourced by one that does (a sourced script runs under the caller's
# options).
scan() {
  local root=$1 f
  shift
  local -a scripts=()
  while IFS= read -r -d '' f; do
    [[ $f == *.sh ]] || grep -q -E '^#!.*sh' < <(head -n 1 "$f") || continue
    scripts+=("$f")
  done < <(find "$@" -type f \( -name '*.sh' -o -name run -o -perm -u+x \) ! -path '*/data/*' \
             ! -name early_reader_test.sh -print0)
  local -A strict=()
  local sourced name
  for f in "${scripts[@]}"; do
    grep -q -E "$sets_pipefail" "$f" || continue
    strict[$f]=1
    while IFS= read -r sourced; do
      name=${sourced##*/}
      name=${name%%[\"\' ]*}
      for s in "${scripts[@]}"; do
        [ "${s##*/}" != "$name" ] || strict[$s]=1
      done
    done < <(grep -E "$sources" "$f" | sed -E "s/$sources//" || true)
  done
  local hits
  for f in "${scripts[@]}"; do
    [ -n "${strict[$f]:-}" ] || continue
    hits=$(grep -n -E "$early_reader" "$f" | grep -v -E '^[0-9]+:[[:space:]]*#' || true)
    [ -z "$hits" ] || sed "s|^|${f#"$root"/}:|" <<<"$hits"
  done
}

# A script sourced by one that sets pipefail is scanned as if it set it; one sourced by
# none that does is not.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/s"
printf '#!/usr/bin/env bash\nset -Eeuo pipefail\nsource s/helpers.sh\n' >"$tmp/s/main.sh"
printf '# sourced\nfirst() { ls | head -n 1; }\n' >"$tmp/s/helpers.sh"
printf '#!/usr/bin/env bash\nset -e\nls | head -n 1\n' >"$tmp/s/loose.sh"
got=$(scan "$tmp" "$tmp/s")
[ "$got" = "s/helpers.sh:2:first() { ls | head -n 1; }" ] ||
  fail "the scan of sourced scripts found \"$got\""

# Every shell script of the project that sets pipefail: scripts/, tests/ and .ci/, less
# this one (its table holds such lines on purpose).
found=$(scan "$src" "$src/scripts" "$src/tests" "$src/.ci")
if [ -n "$found" ]; then
  printf '%s\n' "$found" >&2
  fail "a pipe into a reader that may stop early, under pipefail (see above)"
fi
echo "early_reader: no pipe into a reader that stops early under pipefail"
