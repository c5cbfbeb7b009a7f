#!/usr/bin/env python3
"""Runs the example blocks of Markdown files against the built programs.

A block is checked when the line just before its opening fence is `<!-- check -->`, or
`<!-- check python -->` for a block that needs the Python package (skipped, and counted as
skipped, with --without-python, as in a build that does not make the package):

  * in a ```console block, each line starting with "$ " is a command (a line ending in "\\"
    continues on the next); the lines after it, up to the next command, are its standard
    output as shown, compared exactly (CR LF as LF), where a line "..." stands for any number
    of lines. A command followed by no lines has its output not compared;
  * in a ```sh block, every line is part of one script and no output is compared.

Every command must exit 0 (show an exit status with `; echo "exit status $?"`). Each block
runs in a fresh temporary folder that holds links to the repository's examples/, docs/ and
workflow/ folders, with the programs' folder first on PATH and HOME in that folder; commands
of one block share the folder. Standard error is not compared (add 2>&1 to show it).

Usage: check_doc_examples.py [--without-python] PROGRAM_FOLDER SOURCE_FOLDER FILE.md...
"""
import os
import re
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!-- check( python)? -->$")
FENCE = re.compile(r"^```(\w*)\s*$")
LINKED_FOLDERS = ("examples", "docs", "workflow")
TIMEOUT_SECONDS = 300


class Block:
    def __init__(self, path, line, language, lines, needs_python):
        self.path, self.line, self.language, self.lines = path, line, language, lines
        self.needs_python = needs_python

    def where(self, offset=0):
        return f"{self.path}:{self.line + offset}"


def find_blocks(path):
    """The checked blocks of one file; a marker not followed by a fence is an error."""
    with open(path, encoding="utf-8") as handle:
        text = handle.read().split("\n")
    blocks, errors = [], []
    i = 0
    while i < len(text):
        marker = MARKER.match(text[i].strip())
        if not marker:
            i += 1
            continue
        fence = FENCE.match(text[i + 1]) if i + 1 < len(text) else None
        if not fence or fence.group(1) not in ("console", "sh"):
            errors.append(f"{path}:{i + 1}: {marker.group(0)} must stand just before a ```console "
                          "or ```sh block")
            i += 1
            continue
        end = i + 2
        while end < len(text) and text[end].strip() != "```":
            end += 1
        if end == len(text):
            errors.append(f"{path}:{i + 2}: the block never closes")
            break
        # Line numbers count from 1; the block's first line is the one after the fence.
        blocks.append(Block(path, i + 3, fence.group(1), text[i + 2:end], bool(marker.group(1))))
        i = end + 1
    return blocks, errors


def console_steps(block):
    """(line offset, command, shown output lines or None) for each command of a block."""
    steps, errors = [], []
    lines = block.lines
    i = 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            errors.append(f"{block.where(i)}: a line before the first '$ ' command")
            i += 1
            continue
        start = i
        command = lines[i][2:]
        while command.endswith("\\") and i + 1 < len(lines):
            i += 1
            command = command + "\n" + lines[i]
        i += 1
        shown = []
        while i < len(lines) and not lines[i].startswith("$ "):
            shown.append(lines[i])
            i += 1
        steps.append((start, command, shown or None))
    return steps, errors


def matches(shown, actual):
    """Whether the actual lines fit the shown ones, where "..." stands for any lines."""
    pieces = [[]]
    for line in shown:
        if line == "...":
            pieces.append([])
        else:
            pieces[-1].append(line)
    if len(pieces) == 1:
        return actual == pieces[0]
    first, last = pieces[0], pieces[-1]
    if actual[:len(first)] != first or len(actual) < len(first) + len(last):
        return False
    if last and actual[len(actual) - len(last):] != last:
        return False
    position, end = len(first), len(actual) - len(last)
    for piece in pieces[1:-1]:
        while position + len(piece) <= end and actual[position:position + len(piece)] != piece:
            position += 1
        if position + len(piece) > end:
            return False
        position += len(piece)
    return True


def run(command, folder, environment):
    return subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=folder,
                          env=environment, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=TIMEOUT_SECONDS)


def check_block(block, programs, source):
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for name in LINKED_FOLDERS:
            os.symlink(os.path.join(source, name), os.path.join(folder, name))
        environment = dict(os.environ, HOME=folder, XDG_CACHE_HOME=os.path.join(folder, ".cache"),
                           PATH=programs + os.pathsep + os.environ.get("PATH", ""))
        if block.language == "sh":
            steps = [(0, "set -e\n" + "\n".join(block.lines), None)]
            errors = []
        else:
            steps, errors = console_steps(block)
        failures += errors
        for offset, command, shown in steps:
            result = run(command, folder, environment)
            output = result.stdout.decode("utf-8", "replace")
            if result.returncode != 0:
                failures.append(f"{block.where(offset)}: exit status {result.returncode}: "
                                f"{command}\n{result.stderr.decode('utf-8', 'replace')}")
                break
            # Line ends are not shown, so CR LF (the results files' line end) compares as LF.
            actual = output.replace("\r\n", "\n").split("\n")
            if actual and actual[-1] == "":
                actual.pop()
            if shown is not None and not matches(shown, actual):
                failures.append(f"{block.where(offset)}: the output of\n  {command}\nis\n"
                                + "\n".join("  | " + line for line in actual)
                                + "\nbut the text shows\n"
                                + "\n".join("  | " + line for line in shown))
    return failures


def main(arguments):
    with_python = "--without-python" not in arguments
    arguments = [argument for argument in arguments if argument != "--without-python"]
    if len(arguments) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    programs, source = os.path.abspath(arguments[0]), os.path.abspath(arguments[1])
    failures, checked, skipped = [], 0, 0
    for path in arguments[2:]:
        blocks, errors = find_blocks(path)
        failures += errors
        for block in blocks:
            if block.needs_python and not with_python:
                skipped += 1
                continue
            failures += check_block(block, programs, source)
            checked += 1
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    print(f"{checked} example blocks run, {len(failures)} failures"
          + (f", {skipped} skipped (no Python package)" if skipped else ""))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
