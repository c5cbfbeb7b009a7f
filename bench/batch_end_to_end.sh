#!/usr/bin/env bash
# End-to-end speed of `draveth batch` on a proteome-sized input: wall time and peak memory,
# with and without the randomized-score test, best of a few runs.
#
#   bench/batch_end_to_end.sh [DRAVETH_BINARY] [INPUT_FASTA] [RUNS]
#
# Defaults: build/release/src/cli/draveth, ../shared/data/proteins_6517.fasta, 3 runs.
# Build the binary with the release preset first (cmake --preset release; cmake --build
# --preset release --target draveth). Needs GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."

binary=${1:-build/release/src/cli/draveth}
input=${2:-../shared/data/proteins_6517.fasta}
runs=${3:-3}

[[ -x $binary ]] || { echo "no binary at $binary (build the release preset first)" >&2; exit 2; }
[[ -r $input ]] || { echo "cannot read $input" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "needs GNU time at /usr/bin/time" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {
  local label=$1
  shift
  local best_wall="" best_rss=""
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$binary" batch -q "$@" -o "$work/out.csv" "$input"
    read -r wall rss <"$work/time"
    if [[ -z $best_wall ]] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall
    fi
    if [[ -z $best_rss ]] || ((rss > best_rss)); then best_rss=$rss; fi
  done
  printf '%-28s best %6.2f s   peak memory %6.1f MB\n' "$label" "$best_wall" \
    "$(awk -v k="$best_rss" 'BEGIN { print k / 1024 }')"
}

echo "draveth batch on $input ($(grep -c '>' "$input") records), $(nproc) cores, best of $runs"
measure "without MRS" --seed 1
measure "with MRS (--mrs)" --mrs --seed 1
measure "with MRS, --threads 1" --mrs --seed 1 --threads 1

"$binary" batch -q --mrs --seed 5 --threads 1 -o "$work/one.csv" "$input"
"$binary" batch -q --mrs --seed 5 --threads "$(nproc)" -o "$work/all.csv" "$input"
if cmp -s "$work/one.csv" "$work/all.csv"; then
  echo "same seed, 1 and $(nproc) threads: identical results"
else
  echo "same seed, 1 and $(nproc) threads: results DIFFER" >&2
  exit 1
fi
