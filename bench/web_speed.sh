#!/usr/bin/env bash
# The web page's batch scorer in headless chromium against the native command on
# proteins_6517.fasta: one thread each without and with the seeded MRS test, and the page with
# two workers. Needs the web preset built and web/tests/node_modules (scripts/test-web makes
# both). Usage: bench/web_speed.sh [RELEASE_BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
runs="${2:-3}"
node web/tests/speed.mjs build/web/web-site "$build/src/cli/draveth" \
  ../shared/data/proteins_6517.fasta "$runs"
