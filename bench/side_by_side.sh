#!/usr/bin/env bash
# Several builds of the engine side by side in one session: engine_bench of
# each build run in turn, round after round, and the medians of processor
# time over all rounds; the instructions of one calculation counted with
# callgrind (engine_count, two counts of calculations, the difference); and
# velmora-eval --batch on the range cases of batch_throughput.sh, the builds
# again in turn, as cases per second of processor time.
#
#   bench/side_by_side.sh LABEL=BUILD_DIR... 
#
# Each BUILD_DIR needs the targets engine_bench, engine_count and
# velmora-eval. ROUNDS (default 5) sets the rounds, CASES (default 200000)
# the batch cases, COUNT=0 leaves out the instruction counts.
set -euo pipefail
rounds="${ROUNDS:-5}"
cases="${CASES:-200000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

labels=()
dirs=()
for arg in "$@"; do
  labels+=("${arg%%=*}")
  dirs+=("${arg#*=}")
done
[ ${#labels[@]} -gt 0 ] || { echo "usage: bench/side_by_side.sh LABEL=BUILD_DIR..." >&2; exit 2; }

awk -v n="$cases" 'BEGIN {
  srand(7)
  for (i = 0; i < n; i++)
    printf "10^( (%%1 - %%2 - %%4 - 33)/20 - lg(%%3) )\t%d\t%d\t%d\t%d\n",
      int(rand() * 60) - 10, -int(rand() * 60) - 70, int(rand() * 2000) + 50, int(rand() * 30)
}' > "$work/cases"

median() { sort -n | awk '{ r[NR] = $1 } END { print r[int((NR + 1) / 2)] }'; }

for ((r = 1; r <= rounds; r++)); do
  for i in "${!labels[@]}"; do
    "${dirs[$i]}/bench/engine_bench" --benchmark_filter='^(Peer|Exprtk|ExprtkLd)?(OneShot|Repeated)/' \
      --benchmark_repetitions=3 --benchmark_min_time=0.2 --benchmark_format=csv 2>/dev/null |
      grep '^"' | grep -v '_mean\|_median\|_stddev\|_cv' >> "$work/${labels[$i]}.csv"
    TIMEFORMAT='%3U %3S'
    t=$( { time "${dirs[$i]}/src/tools/velmora-eval" --batch < "$work/cases" > /dev/null; } 2>&1 )
    echo "$t" | awk -v n="$cases" '{ printf "%d\n", n / ($1 + $2) }' >> "$work/${labels[$i]}.batch"
  done
done

echo "ns of processor time per calculation, medians of $rounds rounds of 3 repetitions:"
for i in "${!labels[@]}"; do
  line="${labels[$i]}:"
  # Ours, then the peers: muparser (Peer), ExprTk with double and with long double.
  for name in {,Peer,Exprtk,ExprtkLd}{OneShot,Repeated}/{R,L,A}; do
    # A build whose engine_bench lacks a benchmark shows "-" for it.
    m=$(grep "^\"$name\"" "$work/${labels[$i]}.csv" | cut -d, -f4 | median || true)
    line+=" $name=$([ -n "$m" ] && printf '%.0f' "$m" || echo -)"
  done
  echo "  $line"
  echo "  ${labels[$i]}: velmora-eval --batch $(median < "$work/${labels[$i]}.batch") cases per second of processor time"
done

[ "${COUNT:-1}" = 0 ] && exit 0
echo "instructions per calculation (callgrind):"
collected() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    grep -o 'Collected : [0-9]*' | grep -o '[0-9]*'
}
head -n 2000 "$work/cases" > "$work/cases2k"
head -n 12000 "$work/cases" > "$work/cases12k"
for i in "${!labels[@]}"; do
  line="${labels[$i]}:"
  for mode in oneshot repeated; do
    for f in R L A; do
      a=$(collected "${dirs[$i]}/bench/engine_count" $mode $f 2000)
      b=$(collected "${dirs[$i]}/bench/engine_count" $mode $f 12000)
      line+=" $mode/$f=$(((b - a) / 10000))"
    done
  done
  a=$(collected "${dirs[$i]}/src/tools/velmora-eval" --batch < "$work/cases2k")
  b=$(collected "${dirs[$i]}/src/tools/velmora-eval" --batch < "$work/cases12k")
  line+=" batch=$(((b - a) / 10000))"
  echo "  $line"
done
