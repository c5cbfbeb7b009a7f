#!/usr/bin/env bash
# The manual pages against the programs: a page for the command, for each subcommand it lists
# and for the desktop program; every option of each --help on its page; the build's version on
# every page and in both programs' --version; pages that man renders without warnings; the
# reference sections on the page of each subcommand and of the desktop program.
# Usage: manual_pages_test.sh DRAVETH DRAVETH_GUI VERSION MAN_FOLDER
set -uo pipefail
draveth=$1 gui=$2 version=$3 man_dir=$4
source "$(dirname "$0")/help_options.sh"
source "$(dirname "$0")/../support/shell_checks.sh"

# check_page NAME COMMAND...: COMMAND --help is the text the page NAME.1 must cover.
check_page() {
  local name=$1 page=$man_dir/$1.1.gz option
  shift
  if [[ ! -f $page ]]; then
    fail "no manual page $name.1.gz"
    return
  fi
  zcat "$page" >"$tmp/roff"
  grep -q "^\.TH ${name^^} \"1\" .*\"Draveth $version\"" "$tmp/roff" ||
    fail "$name.1: title line lacks the name or version $version: $(grep '^\.TH' "$tmp/roff")"
  grep -q "^$name \\\\- " "$tmp/roff" || fail "$name.1: NAME section does not start with '$name \\-'"
  # The page's text with roff's escapes for "-" and font changes removed.
  sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\[,/]//g' "$tmp/roff" >"$tmp/plain"
  while read -r option; do
    grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|\$)" "$tmp/plain" ||
      fail "$name.1 does not mention $option"
  done < <("$@" --help | help_options)
  MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>"$tmp/warnings"
  [[ -s $tmp/warnings ]] && fail "$name.1: man warns: $(cat "$tmp/warnings")"
}

# check_sections NAME: the page of a subcommand or of the desktop program is its reference, so
# it carries each of these sections (the hand-written part, packaging/man/NAME.h2m).
check_sections() {
  local name=$1 section
  for section in DESCRIPTION SIGNALS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    zcat "$man_dir/$name.1.gz" | grep -qx "\.SH \"\?$section\"\?" ||
      fail "$name.1 has no $section section"
  done
}

expected=(draveth.1.gz draveth-gui.1.gz)
check_page draveth "$draveth"
for sub in $(help_subcommands "$draveth"); do
  check_page "draveth-$sub" "$draveth" "$sub"
  check_sections "draveth-$sub"
  expected+=("draveth-$sub.1.gz")
done
# The desktop program answers --help and --version before it looks for a display.
check_page draveth-gui env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$gui"
check_sections draveth-gui

found=$(cd "$man_dir" && ls | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $found == "$wanted" ]] || fail "manual pages: found $(echo $found), expected $(echo $wanted)"

[[ $("$draveth" --version) == "draveth $version" ]] ||
  fail "draveth --version says '$("$draveth" --version)', the build is $version"
gui_version=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$gui" --version)
[[ $gui_version == "draveth-gui $version" ]] ||
  fail "draveth-gui --version says '$gui_version', the build is $version"
exit $status
