// Recognising compressed input by its first bytes. Standard library only.
#pragma once

#include <string>
#include <string_view>

namespace draveth {

// The first two bytes of every gzip stream (and so of BGZF).
inline constexpr std::string_view kGzipMagic = "\x1F\x8B";

// The name of a compression Draveth does not read ("bzip2", "xz", "zstd", "zip") whose magic
// bytes `head` starts with, or null.
const char* ForeignFormatOf(std::string_view head);

// The reason given for such input: "not a text file: xz-compressed data (only gzip and bgzip
// compression are read)".
std::string ForeignFormatReason(const char* name);

}  // namespace draveth
