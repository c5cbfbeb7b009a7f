/*
 * Keeps the fixed table of subcommand names and their adding functions.
 */
#include "cli/subcommands.hpp"

#include <array>

namespace draveth::cli {

namespace {

constexpr std::array kSubcommands{
    Subcommand{"batch", AddBatchCommand},
    Subcommand{"analyze", AddAnalyzeCommand},
    Subcommand{"index", AddIndexCommand},
    Subcommand{"merge", AddMergeCommand},
};

}  // namespace

// The table has static storage, so the span stays valid.
std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

}  // namespace draveth::cli
