# Reading the `draveth` command's own --help text, for the manual pages and the bash completion
# built from it. Sourced by make_manuals.sh and make_completion.sh; bash only.

# draveth_subcommands DRAVETH: the subcommand names listed under "Subcommands:", one a line.
draveth_subcommands() {
  "$1" --help | awk '
    /^Subcommands:/ { listing = 1; next }
    listing && /^[^ ]/ { listing = 0 }
    listing && /^  [a-z][a-z0-9-]*/ { print $1 }'
}

# draveth_subcommand_summary DRAVETH SUBCOMMAND: the first line of its description in the list.
draveth_subcommand_summary() {
  "$1" --help | awk -v sub_name="$2" '
    /^Subcommands:/ { listing = 1; next }
    listing && $1 == sub_name { $1 = ""; sub(/^ +/, ""); print; exit }'
}

# draveth_option_table: reads one --help text on standard input and prints one
# line per option: its names joined by ",", a tab, then "flag", "value" or "choice:A,B,...".
# The names are the first word of an option line; the words after them, up to the description
# column, give the value. That column is where the always-present "-h,--help" line's
# description starts.
draveth_option_table() {
  awk '
    function trim(s) { sub(/^ +/, "", s); sub(/ +$/, "", s); return s }
    { lines[NR] = $0 }
    column == 0 && match($0, /^ +-h,--help +/) { column = RLENGTH }
    END {
      for (i = 1; i <= NR; i++) {
        line = lines[i]
        if (line !~ /^ +-/) continue
        head = line
        if (column > 0 && length(line) > column && substr(line, column, 1) == " ")
          head = substr(line, 1, column - 1)
        head = trim(head)
        names = head; sub(/ .*/, "", names)
        rest = trim(substr(head, length(names) + 1))
        kind = "flag"
        if (rest != "") {
          kind = "value"
          if (match(rest, /\{[^}]*\}/)) kind = "choice:" substr(rest, RSTART + 1, RLENGTH - 2)
        }
        print names "\t" kind
      }
    }'
}
