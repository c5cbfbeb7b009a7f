#include "cli/help_format.hpp"

namespace draveth::cli {

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const {
  std::string opts = CLI::Formatter::make_option_opts(option);
  // The base layout puts the default after the type name ("TEXT=10"); it goes to the
  // description instead.
  const std::string shown = "=" + option->get_default_str();
  if (!option->get_default_str().empty()) {
    if (const auto at = opts.find(shown); at != std::string::npos) opts.erase(at, shown.size());
  }
  return opts;
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const {
  std::string desc = CLI::Formatter::make_option_desc(option);
  if (!option->get_default_str().empty()) desc += " (default " + option->get_default_str() + ")";
  return desc;
}

}  // namespace draveth::cli
