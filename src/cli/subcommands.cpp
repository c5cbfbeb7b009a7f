#include "cli/subcommands.hpp"

#include <array>

namespace draveth::cli {

namespace {

constexpr std::array kSubcommands{
    Subcommand{"batch", AddBatchCommand},
    Subcommand{"analyze", AddAnalyzeCommand},
};

}  // namespace

std::span<const Subcommand> Subcommands() {
  return kSubcommands;
}

}  // namespace draveth::cli
