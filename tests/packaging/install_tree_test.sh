#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: exactly the programs (the picture helper under
# libexec/draveth/, not among the commands), manual pages, completion, menu entry, metainfo,
# icons, and the documentation folder (copyright, changelog, examples) in their places (no
# tests, benchmarks or libraries); nothing that names the source or build folder, no RPATH or RUNPATH; a menu entry
# and metainfo that their validators accept and that agree with each other and the icons; and
# programs that run from the installed paths.
# Installs with --strip, as the Debian package does: debug information names the source files.
# A sanitizer build (SANITIZED = 1) skips the folder-name check: its instrumentation records
# source file names in the program itself, and such a build is never installed.
# With the Python package, its folder under the prefix, its module's file name and the
# interpreter it is for: the package is installed there and scores the example from there.
# Usage: install_tree_test.sh CMAKE BUILD_FOLDER SOURCE_FOLDER VERSION SANITIZED
#        [PYTHON_FOLDER MODULE_FILE PYTHON]
set -uo pipefail
cmake=$1 build=$2 source=$3 version=$4 sanitized=$5
python_dir=${6:-} python_module=${7:-} python=${8:-}
source "$(dirname "$0")/help_options.sh"
source "$(dirname "$0")/../support/shell_checks.sh"
prefix=$tmp/prefix
app_id=org.draveth.Draveth
sizes=(16 32 48 64 128 256)

if ! "$cmake" --install "$build" --prefix "$prefix" --strip >"$tmp/install.log" 2>&1; then
  cat "$tmp/install.log" >&2
  fail "cmake --install failed"
  exit 1
fi

expected=(bin/draveth bin/draveth-gui libexec/draveth/draveth-plot
  share/doc/draveth/copyright share/doc/draveth/changelog.gz
  share/doc/draveth/examples/README.md share/doc/draveth/examples/tmb_beta_excerpt.fasta
  share/doc/draveth/examples/uniprot_excerpt.fasta
  share/man/man1/draveth.1.gz share/man/man1/draveth-gui.1.gz
  share/bash-completion/completions/draveth
  "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
  share/icons/hicolor/scalable/apps/draveth.svg)
for sub in $(help_subcommands "$build/src/cli/draveth"); do
  expected+=("share/man/man1/draveth-$sub.1.gz")
done
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x$size/apps/draveth.png")
done
if [[ -n $python_dir ]]; then
  for file in __init__.py __init__.pyi py.typed _locations.py "$python_module"; do
    expected+=("$python_dir/$file")
  done
fi
found=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $found == "$wanted" ]] ||
  fail "installed files differ from the expected list:$(diff <(echo "$wanted") <(echo "$found"))"

for program in "$prefix"/bin/*; do
  readelf -d "$program" | grep -E 'RPATH|RUNPATH' && fail "$program carries a library search path"
done
if [[ $sanitized != 1 ]]; then
  while read -r file; do
    fail "$file names the source or build folder"
  done < <(grep -rlF -e "$source" -e "$build" "$prefix")
fi

# Menu entry and metainfo.
desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.log" 2>&1 ||
  fail "appstreamcli refuses the metainfo: $(cat "$tmp/appstream.log")"
icon=$(sed -n 's/^Icon=//p' "$desktop")
exec_name=$(sed -n 's/^Exec=//p' "$desktop" | awk '{ print $1 }')
[[ -x $prefix/bin/$exec_name ]] || fail "the menu entry starts '$exec_name', which is not installed"
for size in "${sizes[@]}"; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/$icon.png
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r width height < <(od -An -tu4 --endian=big -j16 -N8 "$png" 2>/dev/null)
  [[ ${width:-} == "$size" && ${height:-} == "$size" ]] ||
    fail "$png is ${width:-?}x${height:-?}, not ${size}x$size"
done
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo lacks release $version"
for picture in $(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$metainfo"); do
  [[ -f $source/docs/images/$picture ]] || fail "screenshot $picture is not in docs/images"
done

# The installed programs run and find nothing they need in the build folder.
[[ $("$prefix/bin/draveth" --version) == "draveth $version" ]] ||
  fail "installed draveth --version says '$("$prefix/bin/draveth" --version)'"
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/draveth-gui" --version) == "draveth-gui $version" ]] ||
  fail "installed draveth-gui --version fails"
(cd "$tmp" && "$prefix/bin/draveth" batch --quiet "$source/examples/tmb_beta_excerpt.fasta" >rows.csv) ||
  fail "installed draveth batch fails on the example file"
head -n1 "$tmp/rows.csv" | grep -q '^ID,GI,Organism,Name,BBProb (BBScore),Length' ||
  fail "installed draveth batch wrote no results header"
# analyze --plot finds its companion program under the installed libexec/draveth/.
(cd "$tmp" && "$prefix/bin/draveth" analyze --seed 1 --plot plots.png \
  "$source/tests/data/single_example100.txt" >report.txt 2>/dev/null) ||
  fail "installed draveth analyze --plot fails"
[[ $(head -c 4 "$tmp/plots.png" | od -An -tx1 | tr -d ' ') == 89504e47 ]] ||
  fail "installed draveth analyze --plot wrote no PNG"
# The installed Python package imports from its folder and scores with the installed engine.
if [[ -n $python_dir ]]; then
  rows=$(cd "$tmp" && PYTHONPATH="$prefix/$(dirname "$python_dir")" "$python" -B -c \
    'import draveth, sys; print(sum(1 for _ in draveth.batch(sys.argv[1])))' \
    "$source/examples/tmb_beta_excerpt.fasta") || fail "the installed Python package did not run"
  [[ $rows -gt 0 ]] || fail "the installed Python package scored no records"
fi
exit $status
