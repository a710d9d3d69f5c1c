#!/usr/bin/env bash
# Fuzzing under AddressSanitizer and UndefinedBehaviorSanitizer, with assertions on (make_move and
# unmake_move check the whole position): each libFuzzer target runs its seed corpus (every input
# that ever failed is kept there) and then a fixed number of new inputs.
# The capacity tests and a short soak run under the same sanitizers first: they fill the move
# stack, the per-ply tables and the game history, where an overrun would show.
# A crash, a sanitizer report, a leak or a slow input fails the step; the failing input is left in
# the artifacts directory, to be added to tests/fuzz/corpus/<target>/ once the fault is fixed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-ci-fuzz}"  # FUZZ_BUILD_DIR: somewhere else to build
artifacts="${FUZZ_ARTIFACTS:-$build/fuzz-artifacts}"

# RelWithDebInfo without its -DNDEBUG, so that every assert() is checked.
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
  -DPOCKETKNIGHT_WERROR=ON -DPOCKETKNIGHT_SANITIZE=ON -DPOCKETKNIGHT_FUZZ=ON
targets=(conversation book move_text pgn)
cmake --build "$build" --target "${targets[@]/#/fuzz_}" robustness_tests pocketknight_soak

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
echo "== robustness tests and a short soak under the sanitizers"
"$build/tests/robustness/robustness_tests" --gtest_brief=1
"$build/tests/robustness/pocketknight_soak" --games 2 --depth 2 --ply-cap 120 --seed 3 | grep "^soak:"

# Inputs per target: enough to get past the seeds' neighbourhood within the step's few minutes.
declare -A runs=([conversation]=8000 [book]=30000 [move_text]=30000 [pgn]=100000)

mkdir -p "$artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
status=0
for target in "${targets[@]}"; do
  seeds="$root/tests/fuzz/corpus/$target"
  mkdir -p "$scratch/$target"  # new inputs go here, never into the repository's corpus
  echo "== fuzz_$target: ${runs[$target]} inputs after $(ls "$seeds" | wc -l) seeds"
  if ! "$build/tests/fuzz/fuzz_$target" -runs="${runs[$target]}" -timeout=10 -rss_limit_mb=2048 \
      -max_len=4096 -seed=1 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
      "$scratch/$target" "$seeds" >"$scratch/$target.log" 2>&1; then
    tail -n 60 "$scratch/$target.log"
    echo "fuzz_$target FAILED; the input is in $artifacts" >&2
    status=1
  else
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|Done)' "$scratch/$target.log" || true
  fi
done
exit $status
