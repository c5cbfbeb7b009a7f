#!/usr/bin/env bash
# End-to-end speed and memory of `draveth batch` at proteome scale, on inputs generated on the
# fly in a temporary folder: COPIES concatenated copies of proteins_6517.fasta (50: about
# 200 MB, 326 k records) as plain text, gzip and BGZF; ten times that (about 2 GB) for the
# peak memory; one record of 50 million residues for the memory per residue; and the
# randomized-test run of proteins_6517. Wall time is the best of RUNS, peak memory the
# largest resident size (GNU time). A line per phase comes from build/.../bench/batch_phases.
#
#   bench/batch_end_to_end.sh [BUILD_DIR] [COPIES] [RUNS]
#
# Defaults: build/release, 50 copies, 3 runs. Build first: cmake --preset release;
# cmake --build --preset release --target draveth batch_phases. Needs GNU time, gzip, bgzip.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
copies=${2:-50}
runs=${3:-3}
binary=$build/src/cli/draveth
phases=$build/bench/batch_phases
data=../shared/data/proteins_6517.fasta

[[ -x $binary ]] || { echo "no binary at $binary (build the release preset first)" >&2; exit 2; }
[[ -x $phases ]] || { echo "no $phases (build the target batch_phases)" >&2; exit 2; }
[[ -r $data ]] || { echo "cannot read $data" >&2; exit 2; }
for tool in /usr/bin/time gzip bgzip; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure LABEL RUNS INPUT [OPTIONS...]: best wall time and largest peak memory.
measure() {
  local label=$1 count=$2 input=$3
  shift 3
  local best_wall="" best_rss=0
  for ((i = 0; i < count; i++)); do
    /usr/bin/time -f "%e %M" -o "$work/time" "$binary" batch -q "$@" -o "$work/out.csv" "$input"
    read -r wall rss <"$work/time"
    if [[ -z $best_wall ]] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall
    fi
    ((rss > best_rss)) && best_rss=$rss
  done
  printf '%-44s %7.2f s   peak memory %7.1f MB\n' "$label" "$best_wall" \
    "$(awk -v k="$best_rss" 'BEGIN { print k / 1024 }')"
  last_rss_kb=$best_rss
}

echo "draveth batch, $(nproc) cores, best of $runs runs"
echo
echo "== proteins_6517.fasta ($(grep -c '>' "$data") records), with the randomized test"
measure "with MRS (--mrs)" "$runs" "$data" --mrs --seed 1
measure "with MRS, --threads 1" "$runs" "$data" --mrs --seed 1 --threads 1
"$binary" batch -q --mrs --seed 5 --threads 1 -o "$work/one.csv" "$data"
"$binary" batch -q --mrs --seed 5 --threads "$(nproc)" -o "$work/all.csv" "$data"
if ! cmp -s "$work/one.csv" "$work/all.csv"; then
  echo "same seed, 1 and $(nproc) threads: results DIFFER" >&2
  exit 1
fi
echo "same seed, 1 and $(nproc) threads: identical results"

echo
echo "== $copies copies of proteins_6517.fasta, without the randomized test"
for ((i = 0; i < copies; i++)); do cat "$data"; done >"$work/big.fasta"
gzip -c "$work/big.fasta" >"$work/big.fasta.gz"
bgzip -@ "$(nproc)" -c "$work/big.fasta" >"$work/big.fasta.bgz"
ls -l "$work"/big.* | awk '{ printf "  %-20s %8.1f MB\n", $NF, $5 / 1e6 }' | sed "s|$work/||"
for form in fasta fasta.gz fasta.bgz; do
  measure "big.$form" "$runs" "$work/big.$form"
  cp "$work/out.csv" "$work/out.$form.csv"
done
for form in fasta.gz fasta.bgz; do
  if ! cmp -s "$work/out.fasta.csv" "$work/out.$form.csv"; then
    echo "plain, gzip and BGZF results DIFFER" >&2
    exit 1
  fi
done
echo "plain, gzip and BGZF: identical results"

echo
echo "== phases, one thread each (bench/batch_phases.cpp)"
for form in fasta fasta.gz fasta.bgz; do "$phases" "$work/big.$form" 1 | sed "s|$work/||"; done

echo
echo "== peak memory at ten times the size, and for one huge record"
for ((i = 0; i < 10; i++)); do cat "$work/big.fasta"; done >"$work/huge.fasta"
rm -f "$work/big.fasta.gz" "$work/big.fasta.bgz"
size_mb=$(($(stat -c %s "$work/huge.fasta") / 1000000))
measure "$((copies * 10)) copies ($size_mb MB)" 1 "$work/huge.fasta"
rm -f "$work/huge.fasta"
printf '>one\n%s\n' "$(head -c 100 /dev/zero | tr '\0' 'A')" >"$work/small.fasta"
measure "one record of 100 residues (baseline)" 1 "$work/small.fasta" --max-length 0
base_kb=$last_rss_kb
residues=50000000
awk -v n="$residues" 'BEGIN {
  print ">one huge record"
  line = "ACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWY"
  for (i = 0; i < n / 60; i++) print line
}' >"$work/one.fasta"
measure "one record of $residues residues, scored" 1 "$work/one.fasta" --max-length 0
awk -v a="$last_rss_kb" -v b="$base_kb" -v n="$residues" \
  'BEGIN { printf "  memory per residue beyond the baseline: %.1f bytes\n", (a - b) * 1024 / n }'
