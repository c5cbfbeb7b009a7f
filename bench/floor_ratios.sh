#!/usr/bin/env bash
# How close `draveth batch` comes to the machine's floor, as ratios measured in one interleaved
# run (each round runs every command once, in turn, so that a drift of the machine's speed
# touches all alike; each figure is the median over the rounds):
#   1. plain FASTA: draveth batch -q against `seqkit fx2tab -n -l` on the same file;
#   2. gzip (gzip -6) and BGZF of it against the plain run;
#   3. one record of 50 M residues (--max-length 0): time per residue against the plain file's;
#   4. the serial reading stage (read + split, timed alone by batch_phases) as a share of the
#      plain run's CPU time;
#   5. peak memory of every run, and that plain, gzip and BGZF give the same bytes.
#
#   bench/floor_ratios.sh [BUILD_DIR] [COPIES] [ROUNDS]
#
# Defaults: build/release, 50 copies of proteins_6517.fasta (about 200 MB), 5 rounds. Needs GNU
# time, gzip, bgzip and seqkit (scripts/install-deps installs them).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
copies=${2:-50}
rounds=${3:-5}
binary=$build/src/cli/draveth
phases=$build/bench/batch_phases
data=../shared/data/proteins_6517.fasta
threads=2

[[ -x $binary && -x $phases ]] || { echo "build $build first (targets draveth, batch_phases)" >&2; exit 2; }
for tool in /usr/bin/time gzip bgzip seqkit; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for ((i = 0; i < copies; i++)); do cat "$data"; done >"$work/big.fasta"
gzip -6 -c "$work/big.fasta" >"$work/big.fasta.gz"
bgzip -@ "$threads" -c "$work/big.fasta" >"$work/big.fasta.bgz"
residues=50000000
awk -v n="$residues" 'BEGIN {
  print ">one huge record"
  line = "ACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWYACDEFGHIKLMNPQRSTVWY"
  for (i = 0; i < n / 60; i++) print line
}' >"$work/one.fasta"
plain_residues=$(grep -v '>' "$work/big.fasta" | tr -d '\r\n' | wc -c)

# run NAME COMMAND...: appends "wall cpu peak_kb" to $work/NAME.
run() {
  local name=$1
  shift
  /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null
  awk '{ print $1, $2 + $3, $4 }' "$work/time" >>"$work/$name"
}

batch=("$binary" batch -q --threads "$threads")

for ((r = 0; r < rounds; r++)); do
  run seqkit seqkit fx2tab -n -l -j "$threads" "$work/big.fasta"
  run plain "${batch[@]}" -o "$work/plain.csv" "$work/big.fasta"
  run gzip "${batch[@]}" -o "$work/gzip.csv" "$work/big.fasta.gz"
  run bgzf "${batch[@]}" -o "$work/bgzf.csv" "$work/big.fasta.bgz"
  run huge "${batch[@]}" -o "$work/huge.csv" --max-length 0 "$work/one.fasta"
done

median() { sort -n -k"$2" "$work/$1" | awk -v k="$2" '{ v[NR] = $k } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "draveth batch against the floor: $copies copies of proteins_6517 ($(($(stat -c %s "$work/big.fasta") / 1000000)) MB), $threads threads, median of $rounds interleaved rounds"
for name in seqkit plain gzip bgzf huge; do
  printf '  %-8s %7.2f s wall  %7.2f s CPU  peak %6.1f MB\n' "$name" "$(median $name 1)" \
    "$(median $name 2)" "$(awk -v k="$(median $name 3)" 'BEGIN { print k / 1024 }')"
done
plain=$(median plain 1)
echo "1. plain / seqkit fx2tab -n -l:      $(ratio "$plain" "$(median seqkit 1)")  (target <= 2)"
echo "2. gzip / plain:                     $(ratio "$(median gzip 1)" "$plain")  (target <= 1.25)"
echo "   BGZF / plain:                     $(ratio "$(median bgzf 1)" "$plain")  (target <= 1.15)"
per_plain=$(awk -v t="$plain" -v n="$plain_residues" 'BEGIN { print t / n }')
per_huge=$(awk -v t="$(median huge 1)" -v n="$residues" 'BEGIN { print t / n }')
echo "3. per residue, 50 M record / plain: $(ratio "$per_huge" "$per_plain")  (target <= 3)"
serial=$("$phases" "$work/big.fasta" 1 | awk '$1 == "read" || $1 == "split" { s += $2 } END { print s }')
echo "4. serial reading stage / CPU:       $(ratio "$serial" "$(median plain 2)")  (target <= 0.15)"
peak=$(cat "$work"/{plain,gzip,bgzf,huge} | awk '{ if ($3 > m) m = $3 } END { print m / 1024 }')
echo "5. largest peak memory:              ${peak} MB  (target <= 64)"
for form in gzip bgzf; do
  cmp -s "$work/plain.csv" "$work/$form.csv" || { echo "plain and $form results DIFFER" >&2; exit 1; }
done
echo "   plain, gzip and BGZF: identical results"
