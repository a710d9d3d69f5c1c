#!/usr/bin/env bash
# Fuzzing under AddressSanitizer and UndefinedBehaviorSanitizer, with assertions on (make_move and
# unmake_move check the whole position): each libFuzzer target runs its seed corpus (every input
# that ever failed is kept there) and then a fixed number of new inputs.
# The capacity tests and a short soak run under the same sanitizers beside them: they fill the move
# stack, the per-ply tables and the game history, where an overrun would show.
# A crash, a sanitizer report, a leak or a slow input fails the step; the failing input is left in
# the artifacts directory, to be added to tests/fuzz/corpus/<target>/ once the fault is fixed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-ci-fuzz}"  # FUZZ_BUILD_DIR: somewhere else to build
artifacts="${FUZZ_ARTIFACTS:-$build/fuzz-artifacts}"

# clang, with its sanitizer and libFuzzer run-time (Debian; needs root).
source "$root/.ci/packages.sh"
install_missing clang libclang-rt-14-dev

# RelWithDebInfo without its -DNDEBUG, so that every assert() is checked.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
  -DPOCKETKNIGHT_WERROR=ON -DPOCKETKNIGHT_SANITIZE=ON -DPOCKETKNIGHT_FUZZ=ON
targets=(conversation book move_text pgn uci)
cmake --build "$build" --target "${targets[@]/#/fuzz_}" robustness_tests pocketknight_soak

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1

# Inputs per target: enough to get past the seeds' neighbourhood within the step's few minutes.
declare -A runs=([conversation]=8000 [book]=30000 [move_text]=30000 [pgn]=100000 [uci]=3000)
# The seven runs below go at once: with fewer than eight cores each gets its share of the inputs
# (a quarter at least), so the step takes about as long on a small machine as on a large one.
cores=$(nproc 2>/dev/null || echo 2)
if ((cores < 8)); then
  share=$((cores < 2 ? 2 : cores))
  for target in "${!runs[@]}"; do runs[$target]=$((runs[$target] * share / 8)); done
fi

mkdir -p "$artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

robustness() { "$build/tests/robustness/robustness_tests" --gtest_brief=1; }
soak() { "$build/tests/robustness/pocketknight_soak" --games 2 --depth 2 --ply-cap 120 --seed 3; }
# Runs one fuzz target over its seeds and then its fixed number of new inputs.
fuzz() {
  local target=$1
  mkdir -p "$scratch/$target"  # new inputs go here, never into the repository's corpus
  "$build/tests/fuzz/fuzz_$target" -runs="${runs[$target]}" -timeout=10 -rss_limit_mb=2048 \
    -max_len=4096 -seed=1 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "$scratch/$target" "$root/tests/fuzz/corpus/$target"
}

# Each run is single-threaded and independent of the others (and, with the position checked after
# every move, several times slower than without assertions), so all run at once, each into its own
# log, shown in a fixed order once it ends.
declare -A pids
robustness >"$scratch/robustness.log" 2>&1 &
pids[robustness]=$!
soak >"$scratch/soak.log" 2>&1 &
pids[soak]=$!
for target in "${targets[@]}"; do
  fuzz "$target" >"$scratch/fuzz_$target.log" 2>&1 &
  pids[fuzz_$target]=$!
done

status=0
for job in robustness soak "${targets[@]/#/fuzz_}"; do
  log="$scratch/$job.log"
  if [[ $job == fuzz_* ]]; then
    target=${job#fuzz_}
    echo "== $job: ${runs[$target]} inputs after $(ls "$root/tests/fuzz/corpus/$target" | wc -l) seeds"
  else
    echo "== $job under the sanitizers"
  fi
  if ! wait "${pids[$job]}"; then
    tail -n 60 "$log"
    if [[ $job == fuzz_* ]]; then
      echo "$job FAILED; the input is in $artifacts" >&2
    else
      echo "$job FAILED" >&2
    fi
    status=1
  elif [[ $job == fuzz_* ]]; then
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done)' "$log" || true
  elif [[ $job == soak ]]; then
    grep '^soak:' "$log"
  else
    grep -E "^\[ +PASSED +\]" "$log"
  fi
done
exit $status
