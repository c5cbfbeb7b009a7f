// Recognising compressed input by its first bytes. Standard library only.
#pragma once

#include <string>
#include <string_view>

namespace draveth {

// The first two bytes of every gzip stream (and so of BGZF).
inline constexpr std::string_view kGzipMagic = "\x1F\x8B";

// The empty block that ends every BGZF file: without it the file was cut short (at a block
// boundary it would otherwise read as complete).
inline constexpr std::string_view kBgzfEndMarker(
    "\x1F\x8B\x08\x04\x00\x00\x00\x00\x00\xFF\x06\x00\x42\x43\x02\x00\x1B\x00\x03\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00",
    28);

// The reason given for a BGZF file that does not end with kBgzfEndMarker.
inline constexpr const char* kBgzfTruncatedReason =
    "corrupt or truncated BGZF data (no end-of-file marker)";

// The name of a compression Draveth does not read ("bzip2", "xz", "zstd", "zip") whose magic
// bytes `head` starts with, or null.
const char* ForeignFormatOf(std::string_view head);

// The reason given for such input: "not a text file: xz-compressed data (only gzip and bgzip
// compression are read)".
std::string ForeignFormatReason(const char* name);

}  // namespace draveth
