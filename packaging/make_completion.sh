#!/usr/bin/env bash
# Writes the bash completion of the `draveth` command from the command's own --help texts, so
# that it offers exactly the subcommands and options the built program has.
# Usage: make_completion.sh DRAVETH OUTPUT
set -euo pipefail
draveth=$1
output=$2
source "$(dirname "$0")/help_text.sh"

# case_lines SUBCOMMAND: the completion tables' case branches for one help text.
case_lines() {
  local sub=$1 names kind options="" valued="" choices=""
  local -a help_cmd=("$draveth")
  [[ -n $sub ]] && help_cmd+=("$sub")
  while IFS=$'\t' read -r names kind; do
    options+=" ${names//,/ }"
    [[ $kind == flag ]] && continue
    valued+=" ${names//,/ }"
    if [[ $kind == choice:* ]]; then
      local name
      for name in ${names//,/ }; do
        choices+="    '$sub $name') echo '${kind#choice:}' ;;"$'\n'
      done
    fi
  done < <("${help_cmd[@]}" --help | draveth_option_table)
  printf "%s\t%s\t%s" "${options# }" "${valued# }" "$choices"
}

subcommands=$(draveth_subcommands "$draveth" | tr '\n' ' ')
subcommands=${subcommands% }
options_cases="" valued_cases="" choice_cases=""
for sub in "" $subcommands; do
  IFS=$'\t' read -r -d '' options valued choices < <(case_lines "$sub"; printf '\0') || true
  options_cases+="    '$sub') echo '$options' ;;"$'\n'
  valued_cases+="    '$sub') echo '$valued' ;;"$'\n'
  choice_cases+=$choices
done

tmp=$(mktemp "$output.XXXXXX")
trap 'rm -f "$tmp"' EXIT
cat >"$tmp" <<COMPLETION
# bash completion for draveth: subcommands, their options and the values of options with a
# fixed list. Generated from the program's --help texts when it is built; do not edit.

_draveth_subcommands='$subcommands'

# Options of a subcommand ('' for the command itself).
_draveth_options() {
  case \$1 in
${options_cases}  esac
}

# Options of a subcommand that take a value.
_draveth_valued() {
  case \$1 in
${valued_cases}  esac
}

# The allowed values of "SUBCOMMAND OPTION", when there is a fixed list.
_draveth_choices() {
  case "\$1 \$2" in
${choice_cases}  esac
}

_draveth() {
  local cur=\${COMP_WORDS[COMP_CWORD]} prev="" sub="" i word
  ((COMP_CWORD > 0)) && prev=\${COMP_WORDS[COMP_CWORD - 1]}
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=\${COMP_WORDS[i]}
    if [[ -z \$sub && " \$_draveth_subcommands " == *" \$word "* ]]; then
      sub=\$word
    fi
  done
  # "--option=value": bash splits at "=", so the option is one or two words back.
  if [[ \$cur == = ]]; then
    cur=""
  elif [[ \$prev == = ]] && ((COMP_CWORD > 1)); then
    prev=\${COMP_WORDS[COMP_CWORD - 2]}
  fi
  COMPREPLY=()
  if [[ -n \$prev && " \$(_draveth_valued "\$sub") " == *" \$prev "* ]]; then
    # A value: its fixed list, or else file names (the "-o default" fallback).
    local choices
    choices=\$(_draveth_choices "\$sub" "\$prev")
    [[ -n \$choices ]] && mapfile -t COMPREPLY < <(compgen -W "\${choices//,/ }" -- "\$cur")
    return 0
  fi
  if [[ \$cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "\$(_draveth_options "\$sub")" -- "\$cur")
  elif [[ -z \$sub ]]; then
    mapfile -t COMPREPLY < <(compgen -W "\$_draveth_subcommands" -- "\$cur")
  fi
  # Otherwise an input path: file names from the fallback.
  return 0
}
complete -o default -F _draveth draveth
COMPLETION
chmod 644 "$tmp"
mv "$tmp" "$output"
trap - EXIT
