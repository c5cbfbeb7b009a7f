# What the shell tests share, sourced at their top: `fail MESSAGE` reports a failure and lets
# the test go on to report the others (the test ends with `exit $status`), and `$tmp` is a
# temporary folder of the test's own, removed when it ends.
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
