#!/usr/bin/env bash
# Settings that do not fit the workflow's config schema are refused before any job, naming
# the setting. The workflow with 3 parts on 2 cores gives the bytes of the unsharded run; with
# one part's results deleted, a second run makes only that part again (and the merge).
# Usage: snakemake_workflow_test.sh DRAVETH WORKFLOW_DIR DATA_DIR
set -euo pipefail
draveth=$(realpath "$1") workflow=$(realpath "$2") data=$(realpath "$3")

if ! command -v snakemake >/dev/null; then
  echo "SKIP: snakemake is not installed (scripts/install-deps installs it)"
  exit 77
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
export XDG_CACHE_HOME=$tmp/cache HOME=$tmp

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The fixtures several times over, LF and CR LF, with text before the first header.
echo "text before the first header" >in.fasta
for copy in 1 2 3; do
  cat "$data/batch_tmb_mixed.fasta" "$data/batch_headers.fasta" >>in.fasta
  sed 's/$/\r/' "$data/batch_headers_uniprot.fasta" >>in.fasta
done

# Each refused with the setting named ("On instance['KEY']", or "'KEY' was unexpected" for a
# setting the workflow does not have), and nothing made: no index, no parts.
refused=(
  "shards=0|shards"
  "shards=two|shards"
  "shard=8|shard"
  "input=|input"
  "strand_window=5|strand_window"
  "mrs=maybe|mrs"
  "seed=-1|seed"
  "abundances=CIS|abundances"
  "threads=0|threads"
)
for case in "${refused[@]}"; do
  setting=${case%%|*} key=${case##*|}
  if snakemake -s "$workflow/Snakefile" --cores 1 --quiet \
    --config input=in.fasta output=out.csv "draveth=$draveth" "$setting" >refused.log 2>&1; then
    fail "$setting was accepted"
  fi
  grep -qE "On instance\['$key'\]|'$key' was unexpected" refused.log ||
    fail "$setting: the refusal does not name $key: $(cat refused.log)"
  [[ ! -e in.fasta.dri && ! -e out.csv.parts ]] || fail "$setting: a job ran before the refusal"
done

"$draveth" batch in.fasta --mrs --seed 9 --threads 1 -q -o whole.csv

run_workflow() {
  snakemake -s "$workflow/Snakefile" --cores 2 --quiet \
    --config input=in.fasta output=out.csv shards=3 mrs=true seed=9 threads=1 \
    "draveth=$draveth" >"snakemake$1.log" 2>&1 || {
    cat "snakemake$1.log" >&2
    fail "snakemake run $1"
  }
}

run_workflow 1
cmp out.csv whole.csv || fail "merged results differ from the unsharded run"
parts=out.csv.parts/3
for k in 1 2 3; do
  [[ -s $parts/part_$k.csv ]] || fail "part $k missing"
  [[ -s out.csv.parts/logs/part_${k}_of_3.log ]] || fail "log of part $k missing"
  grep -q "Part $k/3" "out.csv.parts/logs/part_${k}_of_3.log" || fail "log of part $k does not name it"
done

# A part redone would get a new modification time (to the nanosecond) and inode.
before1=$(stat -c '%i %y' "$parts/part_1.csv")
before3=$(stat -c '%i %y' "$parts/part_3.csv")
rm "$parts/part_2.csv"
run_workflow 2
[[ -s $parts/part_2.csv ]] || fail "part 2 not made again"
[[ $(stat -c '%i %y' "$parts/part_1.csv") == "$before1" ]] || fail "part 1 was redone"
[[ $(stat -c '%i %y' "$parts/part_3.csv") == "$before3" ]] || fail "part 3 was redone"
cmp out.csv whole.csv || fail "merged results differ after the rerun"
echo "workflow: 3 parts merged equal the unsharded run; a rerun redid only the deleted part"
