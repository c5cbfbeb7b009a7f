// The one way the `draveth` command reports an error: "draveth <subcommand>: <message>" on a
// line of its own on standard error (or on `to`). Messages the windows show appear unchanged
// after the prefix.
#pragma once

#include <cstdio>
#include <string_view>

namespace draveth::cli {

// `subcommand` empty: "draveth: <message>".
void PrintError(std::string_view subcommand, std::string_view message, std::FILE* to = stderr);

}  // namespace draveth::cli
