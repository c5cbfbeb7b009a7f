#include "cli/error_output.hpp"

#include <string>

namespace draveth::cli {

void PrintError(std::string_view subcommand, std::string_view message, std::FILE* to) {
  std::string line = "draveth";
  if (!subcommand.empty()) line.append(" ").append(subcommand);
  line.append(": ").append(message).append("\n");
  // One write, so that a progress bar or another thread cannot split the line.
  std::fputs(line.c_str(), to);
  std::fflush(to);
}

}  // namespace draveth::cli
