# Option names and subcommands read straight off a --help text, for the packaging tests. Kept
# deliberately simpler than the generators' reading so that a fault there shows up here.

# help_subcommands DRAVETH: the names under "Subcommands:".
help_subcommands() {
  "$1" --help | sed -n '/^Subcommands:/,/^$/p' | grep -E '^  [a-z]' | awk '{ print $1 }'
}

# help_options: the option names of the help text on standard input: the first word of each
# line that starts with blanks and "-", split at commas.
help_options() {
  grep -E '^ +-' | awk '{ print $1 }' | tr ',' '\n' | sort -u
}
