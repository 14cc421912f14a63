#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs each one for SECONDS (default 60),
# starting from its seed corpus. Fails when any target finds something.
#
#   fuzz/run.sh [SECONDS]
#
# Environment:
#   FUZZ_TARGETS    names of the targets to run (default: every target built)
#   FUZZ_CORPUS_DIR keep the growing corpora here, one directory per target,
#                   across runs (default: a scratch directory, removed after)
#   FUZZ_JOBS       fuzzing processes per target, in libFuzzer's fork mode (default 1)
#   FUZZ_BUILD_DIR  build directory (default build-fuzz)
# Findings are written to $FUZZ_BUILD_DIR/findings/<target>-crash-<sha1> and
# similar; replay one with: $FUZZ_BUILD_DIR/fuzz/fuzz_<target> <file>
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${FUZZ_JOBS:-1}"

VELMORA_FUZZ=1 "$root/scripts/install-deps.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELMORA_BUILD_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_GUI=OFF >/dev/null
cmake --build "$build" --target fuzz_all --parallel "$(nproc)"

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  mapfile -t targets <"$build/fuzz/targets.txt"
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
findings="$build/findings"
mkdir -p "$findings"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

failed=()
for target in "${targets[@]}"; do
  [ -n "$target" ] || continue
  corpus="${FUZZ_CORPUS_DIR:+$FUZZ_CORPUS_DIR/$target}"
  corpus="${corpus:-$scratch/$target}"
  mkdir -p "$corpus"
  # The seeds are copied, so that what the fuzzer adds never lands in the tree.
  if [ -d "$root/fuzz/corpus/$target" ]; then
    cp -rn "$root/fuzz/corpus/$target/." "$corpus/"
  fi
  echo "== fuzz_$target for ${seconds}s"
  args=(-max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1
        -artifact_prefix="$findings/$target-")
  if [ "$jobs" -gt 1 ]; then
    args+=(-fork="$jobs")
  fi
  log="$scratch/$target.log"
  if (cd "$scratch" && "$build/fuzz/fuzz_$target" "${args[@]}" "$corpus") >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
  else
    tail -n 60 "$log"
    echo "!! fuzz_$target found a problem; the input is in $findings/"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz findings in: ${failed[*]}"
  exit 1
fi
echo "Fuzzing: no findings in ${targets[*]}"
