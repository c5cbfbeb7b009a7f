#!/usr/bin/env bash
# The bash completion against the command's --help: it offers every subcommand, every option of
# each subcommand, the fixed values of options that have them, no option names where a value
# is due, and it tells the subcommand from an option value that happens to share its name.
# Usage: completion_test.sh DRAVETH COMPLETION_FILE
set -uo pipefail
draveth=$1
source "$2"
source "$(dirname "$0")/help_options.sh"
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

# offered WORD...: what completing the last word offers, sorted, one a line.
offered() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  _draveth
  ((${#COMPREPLY[@]} > 0)) && printf '%s\n' "${COMPREPLY[@]}" | sort
}

# expect WORDS EXPECTED: completing WORDS (one string, split at blanks, "_" for an empty last
# word) offers exactly EXPECTED (blank-separated, in any order).
expect() {
  local -a words
  read -r -a words <<<"$1"
  [[ ${words[-1]} == _ ]] && words[-1]=""
  local got wanted
  got=$(offered "${words[@]}" | tr '\n' ' ')
  wanted=$(tr ' ' '\n' <<<"$2" | grep -v '^$' | sort | tr '\n' ' ')
  [[ $got == "$wanted" ]] || fail "'$1' offers '$got', expected '$wanted'"
}

subcommands=$(help_subcommands "$draveth" | tr '\n' ' ')
[[ -n $subcommands ]] || fail "no subcommands in draveth --help"
expect "draveth _" "$subcommands"
expect "draveth -" "$("$draveth" --help | help_options | tr '\n' ' ')"

for sub in $subcommands; do
  help=$("$draveth" "$sub" --help)
  options=$(help_options <<<"$help" | tr '\n' ' ')
  expect "draveth $sub -" "$options"
  for option in $options; do
    offered draveth "$sub" "$option" | grep -qx -- "$option" ||
      fail "'draveth $sub $option' does not complete to $option"
  done
  # Each option line: a word in capitals right after the names means the option takes a value.
  while read -r names rest; do
    for option in ${names//,/ }; do
      if [[ $rest =~ ^[A-Z]+[^\ ]*\{([^}]*)\} ]]; then
        choices=${BASH_REMATCH[1]//,/ }
        expect "draveth $sub $option _" "$choices"
        expect "draveth $sub $option = _" "$choices"
        expect "draveth $sub $option ${choices:0:1}" "$(tr ' ' '\n' <<<"$choices" | grep "^${choices:0:1}")"
      elif [[ $rest =~ ^[A-Z][A-Z/]*([\ :=]|$) ]]; then
        expect "draveth $sub $option -" ""  # a value such as "-" (standard input or output)
      else
        expect "draveth $sub $option -" "$options"
      fi
    done
  done < <(grep -E '^ +-' <<<"$help")
done

# An option's value that is also a subcommand's name leaves the subcommand as it was.
expect "draveth batch -o analyze --m" "--max-length --mrs"
# The input path and values without a fixed list are left to bash's file-name completion.
expect "draveth batch _" ""
exit $status
