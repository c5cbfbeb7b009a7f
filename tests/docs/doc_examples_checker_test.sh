#!/usr/bin/env bash
# The checker of the documentation's example blocks finds what is wrong: a shown output that
# differs, or an elision that cannot fit, a failing command, a failing script line and a
# marker without a block are each reported with their line, and a file whose blocks all hold
# passes, with its Python block skipped when asked.
# Usage: doc_examples_checker_test.sh CHECKER DATA_FOLDER SOURCE_FOLDER
set -uo pipefail
checker=$1 data=$2 source=$3
source "$(dirname "$0")/../support/shell_checks.sh"

python3 "$checker" /usr/bin "$source" "$data/examples_that_hold.md" >"$tmp/out" 2>"$tmp/err" ||
  fail "blocks that hold were refused: $(cat "$tmp/err")"
grep -qx '3 example blocks run, 0 failures' "$tmp/out" || fail "expected 3 blocks: $(cat "$tmp/out")"
python3 "$checker" --without-python /usr/bin "$source" "$data/examples_that_hold.md" >"$tmp/out" ||
  fail "blocks that hold were refused without Python"
grep -qx '2 example blocks run, 0 failures, 1 skipped (no Python package)' "$tmp/out" ||
  fail "expected the Python block skipped: $(cat "$tmp/out")"

python3 "$checker" /usr/bin "$source" "$data/examples_that_fail.md" >"$tmp/out" 2>"$tmp/err"
[[ $? == 1 ]] || fail "failing blocks were not refused with exit 1"
for where in 5 12 19 24 28; do
  grep -q "^FAIL: $data/examples_that_fail.md:$where: " "$tmp/err" ||
    fail "no failure reported at line $where: $(cat "$tmp/err")"
done
grep -qx '4 example blocks run, 5 failures' "$tmp/out" || fail "expected 4 blocks, 5 failures: $(cat "$tmp/out")"
exit $status
