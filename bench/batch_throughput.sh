#!/usr/bin/env bash
# Throughput of `velmora-eval --batch` on range cases: the calculator's
# formula with four argument texts per line, generated with a fixed seed.
# Every case must come back as "ok"; the figures are medians of the runs.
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

# Wall-clock time, and the processor time of velmora-eval itself (user and
# system), which other programs on the machine do not inflate.
TIMEFORMAT='%3R %3U %3S'
wall=()
cpu=()
for ((run = 1; run <= runs; run++)); do
  times=$( { time "$eval_tool" --batch < "$work/cases" > "$work/out"; } 2>&1 )
  answered=$(grep -c '^ok ' "$work/out" || true)
  if [ "$answered" -ne "$cases" ]; then
    echo "batch_throughput.sh: only $answered of $cases cases came back as ok" >&2
    exit 1
  fi
  read -r real user sys <<< "$times"
  wall+=("$(awk -v n="$cases" -v t="$real" 'BEGIN { printf "%d", n / (t > 0 ? t : 0.001) }')")
  cpu+=("$(awk -v n="$cases" -v t="$user" -v s="$sys" 'BEGIN { t += s; printf "%d", n / (t > 0 ? t : 0.001) }')")
done

median() { printf '%s\n' "$@" | sort -n | awk '{ r[NR] = $1 } END { print r[int((NR + 1) / 2)] }'; }
echo "velmora-eval --batch, $cases range cases, median of $runs runs:"
echo "  $(median "${wall[@]}") cases per second of wall-clock time (runs: ${wall[*]})"
echo "  $(median "${cpu[@]}") cases per second of its processor time (runs: ${cpu[*]})"
