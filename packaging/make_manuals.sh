#!/usr/bin/env bash
# Writes the manual pages draveth(1), draveth-SUBCOMMAND(1) for every subcommand the built
# command lists, and draveth-gui(1), with help2man from the programs' own --help texts, so that
# the pages always show the options the programs have. Pages are gzip-compressed, as Debian
# installs them. man/PAGE.h2m adds hand-written sections.
# Usage: make_manuals.sh DRAVETH DRAVETH_GUI VERSION OUTPUT_FOLDER
set -euo pipefail
draveth=$1
gui=$2
version=$3
out=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/help_text.sh"

# page NAME SUMMARY PROGRAM [help2man options...]
page() {
  local name=$1 summary=$2 program=$3
  shift 3
  local -a extra=()
  [[ -f $here/man/$name.h2m ]] && extra+=(--include="$here/man/$name.h2m")
  help2man --no-info --section=1 --manual="User Commands" --source="Draveth $version" \
    --version-string="$name $version" --name="$summary" "${extra[@]}" "$@" \
    --output="$out/$name.1.tmp" "$program"
  gzip -9n <"$out/$name.1.tmp" >"$out/$name.1.gz"
  rm "$out/$name.1.tmp"
}

rm -rf "$out"
mkdir -p "$out"
page draveth "score protein sequences for transmembrane beta-barrels" "$draveth"
for sub in $(draveth_subcommands "$draveth"); do
  summary=$(draveth_subcommand_summary "$draveth" "$sub")
  summary=${summary%.}
  page "draveth-$sub" "${summary,}" "$draveth" --help-option="$sub --help"
done
page draveth-gui "the Draveth desktop program: start menu, Vindel and Pelk" "$gui"
