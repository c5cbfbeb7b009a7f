// Options and operands that name a file (or a part of the input): an empty value names
// nothing, so it is refused as a usage error rather than taken for "not given" or for
// standard input.
#pragma once

#include <CLI/CLI.hpp>

namespace draveth::cli {

// Refuses "": "<option>: an empty value names nothing".
CLI::Validator NamesSomething();

}  // namespace draveth::cli
