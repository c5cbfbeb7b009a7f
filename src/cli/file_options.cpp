/*
 * Builds a CLI11 check that refuses empty values; an empty string returned means accepted.
 */
#include "cli/file_options.hpp"

namespace draveth::cli {

CLI::Validator NamesSomething() {
  return CLI::Validator(
      [](const std::string& value) {
        return value.empty() ? std::string("an empty value names nothing") : std::string();
      },
      "");
}

}  // namespace draveth::cli
