#!/usr/bin/env bash
# Throughput of one part job of a sharded run ("Scale on paper" in docs/cluster.md): a part
# job `draveth batch --shard 1/1 --threads THREADS`, without the randomized test on COPIES
# copies of proteins_6517.fasta (10: 40 MB, 65,170 records), with it (--mrs --seed 1) on
# proteins_6517.fasta itself. Prints the median wall time of RUNS runs, records/s and MB/s,
# and the load average. Inputs go into a temporary folder that is removed at the end.
#
#   bench/shard_throughput.sh [BUILD_DIR] [COPIES] [RUNS] [THREADS]
#
# Defaults: build/release, 10 copies, 3 runs, 2 threads. Needs GNU time.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
copies=${2:-10}
runs=${3:-3}
threads=${4:-2}
binary=$(realpath "$build/src/cli/draveth")
data=$(realpath ../shared/data/proteins_6517.fasta)
[[ -x $binary ]] || { echo "no binary at $binary (build the release preset first)" >&2; exit 2; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for ((i = 0; i < copies; i++)); do cat "$data"; done >"$tmp/copies.fasta"

# measure NAME INPUT [options...]: median wall time, records/s, MB/s.
measure() {
  local name=$1 input=$2
  shift 2
  local records bytes
  records=$(grep -c '>' "$input")
  bytes=$(stat -c %s "$input")
  local -a times=()
  for ((r = 0; r < runs; r++)); do
    times+=("$(/usr/bin/time -f %e "$binary" batch "$input" --shard 1/1 --threads "$threads" \
      -q -o "$tmp/out.csv" "$@" 2>&1 >/dev/null | tail -1)")
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  awk -v n="$name" -v t="$median" -v r="$records" -v b="$bytes" 'BEGIN {
    printf "%-12s %8.2f s %10.0f records/s %8.2f MB/s\n", n, t, r / t, b / 1e6 / t }'
}

measure "without MRS" "$tmp/copies.fasta"
measure "with MRS" "$data" --mrs --seed 1
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
