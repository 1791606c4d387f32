#!/usr/bin/env bash
# Checks C++ files against the repository's .clang-format and names every file that is
# not formatted as it says. Changes nothing; `clang-format -i FILE` formats a file.
#
#   scripts/check-format.sh              the files changed since the merge base with main
#                                        (committed or not, and new untracked files)
#   scripts/check-format.sh BASE         the files changed since BASE (a commit or branch)
#   scripts/check-format.sh --all        every C++ file of the repository, untracked too
#   scripts/check-format.sh --root DIR … checks the repository at DIR instead of this one
#
# CLANG_FORMAT names the program (default: clang-format). Fixtures under tests/data are
# left alone: some are kept odd on purpose. Exit status 1 when a file is not formatted,
# 2 on a usage error.
set -euo pipefail

root="$(dirname "$0")/.."
mode=changed
base=
while [ $# -gt 0 ]; do
  case "$1" in
    --all) mode=all ;;
    --root) root="${2:?--root needs a folder}"; shift ;;
    -h|--help) sed -n '2,13s/^# \{0,1\}//p' "$0"; exit 0 ;;
    -*) echo "check-format: unknown option $1" >&2; exit 2 ;;
    *) base="$1" ;;
  esac
  shift
done
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "check-format: $clang_format not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
if [ ! -f .clang-format ] || ! "$clang_format" --style=file --dump-config >/dev/null; then
  echo "check-format: no readable .clang-format in $(pwd)" >&2
  exit 2
fi

is_cpp='\.(cpp|h)$'
if [ $mode = all ]; then
  list=$(git ls-files --cached --others --exclude-standard)
else
  if [ -z "$base" ]; then
    base=$(git merge-base HEAD main) || {
      echo "check-format: no merge base with main; name a base or use --all" >&2
      exit 2
    }
  fi
  # Changed against the base in the working tree (committed or not), deleted files
  # aside, plus files git does not track yet.
  list=$(git diff --name-only --diff-filter=d "$base" --; git ls-files --others --exclude-standard)
fi
files=()
while IFS= read -r f; do
  [ -n "$f" ] && [ -f "$f" ] && files+=("$f")
done < <(printf '%s\n' "$list" | grep -E "$is_cpp" | grep -v '^tests/data/' | sort -u)

# Many files to one clang-format: starting it costs more than checking a file. It names
# each file at fault in its findings ("FILE:LINE:COLUMN: error: ...").
bad=()
rc=0
out=
if [ ${#files[@]} -gt 0 ]; then
  out=$(printf '%s\0' "${files[@]}" |
        xargs -0 -n 200 "$clang_format" --dry-run -Werror --style=file 2>&1) || rc=$?
fi
while IFS= read -r f; do
  [ -n "$f" ] && bad+=("$f")
done < <(printf '%s\n' "$out" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ $rc != 0 ] && [ ${#bad[@]} = 0 ]; then
  printf '%s\n' "$out" >&2
  echo "check-format: $clang_format failed" >&2
  exit 2
fi

if [ ${#bad[@]} -gt 0 ]; then
  echo "check-format: ${#bad[@]} of ${#files[@]} files are not formatted as .clang-format says:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  echo "Format them with: $clang_format -i FILE..." >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted as .clang-format says"
