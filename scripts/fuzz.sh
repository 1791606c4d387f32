#!/usr/bin/env bash
# Builds the fuzz targets in the sanitizer tree build-asan/ (clang, see
# scripts/sanitizer-tree.sh) and runs each one: first on its
# seeds and on what earlier runs kept (a regression shows there), then fuzzing for a
# while. CI runs it from scripts/test.sh.
#
#   scripts/fuzz.sh [SECONDS [TARGET...]]
#
# SECONDS is how long each target fuzzes after its corpus ran (default 30; 0 runs the
# corpus only). Without TARGETs every target runs, VOR_JOBS of them at a time (default:
# every core this process may use), each on one core. New inputs that reach new code are
# kept in build-asan/fuzz/corpus/TARGET; an input that breaks a target is written to
# build-asan/fuzz/findings/TARGET/ and the script fails.
#
# The mutations follow a fixed seed (VOR_FUZZ_SEED, default 1), so a run on a fresh
# clone tries the same inputs every time: CI stays reproducible, and longer campaigns
# (another seed, more time) look further.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
jobs=${VOR_JOBS:-$(nproc)}

[ -f build-asan/build.ninja ] || bash scripts/sanitizer-tree.sh
cmake --build build-asan -j "$jobs" --target vor_fuzz

dir=build-asan/fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(find "$dir" -maxdepth 1 -type f -executable -name 'fuzz_*' -printf '%f\n' | sort)
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

# One target: its corpus, then fuzzing; what it found goes to $dir/$t.result, and the
# status says whether it broke.
fuzz_one() {
  local t=$1 corpus=$dir/corpus/$1 findings=$dir/findings/$1 log=$dir/$1.log
  mkdir -p "$corpus" "$findings"
  local options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1
                 -seed="${VOR_FUZZ_SEED:-1}" -artifact_prefix="$findings/")
  [ -f "$dir/dict/$t.dict" ] && options+=(-dict="$dir/dict/$t.dict")
  [ "$seconds" = 0 ] && options+=(-runs=0)
  if "$dir/$t" "${options[@]}" "$corpus" "$dir/seeds/$t" >"$log" 2>&1; then
    echo "$t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, nothing found" >"$dir/$t.result"
    return 0
  fi
  {
    echo "$t: FAILED, input kept in $findings/"
    # What the target said (its broken promise or the sanitizer's report), then how
    # libFuzzer ended.
    grep -m1 -A8 -E '^(FUZZ FAILURE|==[0-9]+==ERROR)' "$log" || true
    tail -n 12 "$log"
    # The input itself, so a finding on a machine that is gone can be replayed.
    for f in "$findings"/*; do
      [ -f "$f" ] && [ "$(stat -c %s "$f")" -le 65536 ] &&
        echo "$(basename "$f") (base64): $(base64 -w0 "$f")"
    done
  } >"$dir/$t.result"
  return 1
}

# Each target fuzzes on one core for its time: VOR_JOBS of them at once, so the run
# takes that much less time and each target still has its seconds to itself.
status=0
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
for t in "${targets[@]}"; do
  cat "$dir/$t.result"
done
exit $status
