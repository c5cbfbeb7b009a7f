#!/usr/bin/env bash
# The web page's batch scorer in headless chromium against the native command: one thread each
# without and with the seeded MRS test, and the page with two workers. Needs the web preset
# built and web/tests/node_modules (scripts/test-web makes both).
# Usage: bench/web_speed.sh [RELEASE_BUILD_DIR] [RUNS] [INPUT]
#        (INPUT: a FASTA file, default the shared proteins_6517.fasta; NO_MRS=1 leaves out the
#        runs with the MRS test, which take a minute or more on large inputs)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
runs="${2:-3}"
input="${3:-../shared/data/proteins_6517.fasta}"
node web/tests/speed.mjs build/web/web-site "$build/src/cli/draveth" "$input" "$runs"
