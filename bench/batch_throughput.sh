#!/usr/bin/env bash
# Throughput of `velmora-eval --batch` on range cases: the calculator's
# formula with four argument texts per line, generated with a fixed seed.
# Every case must come back as "ok"; the figure is the median of the runs.
#
#   bench/batch_throughput.sh [VELMORA_EVAL] [CASES] [RUNS]
#
# VELMORA_EVAL defaults to build/src/tools/velmora-eval, CASES to 100000,
# RUNS to 5.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
eval_tool="${1:-$root/build/src/tools/velmora-eval}"
cases="${2:-100000}"
runs="${3:-5}"

if [ ! -x "$eval_tool" ]; then
  echo "batch_throughput.sh: $eval_tool is missing; build the velmora-eval target first" >&2
  exit 2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Power -10..49 dBm, sensitivity -129..-70 dBm, frequency 50..2049 MHz,
# margin 0..29 dB: figures a user of the calculator types.
awk -v n="$cases" 'BEGIN {
  srand(7)
  for (i = 0; i < n; i++)
    printf "10^( (%%1 - %%2 - %%4 - 33)/20 - lg(%%3) )\t%d\t%d\t%d\t%d\n",
      int(rand() * 60) - 10, -int(rand() * 60) - 70, int(rand() * 2000) + 50, int(rand() * 30)
}' > "$work/cases"

rates=()
for ((run = 1; run <= runs; run++)); do
  start=$(date +%s%N)
  "$eval_tool" --batch < "$work/cases" > "$work/out"
  end=$(date +%s%N)
  answered=$(grep -c '^ok ' "$work/out" || true)
  if [ "$answered" -ne "$cases" ]; then
    echo "batch_throughput.sh: only $answered of $cases cases came back as ok" >&2
    exit 1
  fi
  rates+=("$(( cases * 1000000000 / (end - start) ))")
done

median=$(printf '%s\n' "${rates[@]}" | sort -n | awk '{ r[NR] = $1 } END { print r[int((NR + 1) / 2)] }')
echo "velmora-eval --batch: $cases range cases, $runs runs, median $median cases per second (runs: ${rates[*]})"
