// The help layout of the `draveth` command: each option's default, taken from the option
// itself (CLI::Option::capture_default_str or default_str), is shown as "(default X)" after
// its description, so that no help text repeats a default by hand.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace draveth::cli {

class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_opts(const CLI::Option* option) const override;
  std::string make_option_desc(const CLI::Option* option) const override;
};

}  // namespace draveth::cli
