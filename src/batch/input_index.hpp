// The side file `draveth index` writes beside an input (INPUT.dri): the size of the text and,
// at intervals, a record start with the number of records before it. Every part of a sharded
// run starts its search for its first record at the nearest such entry instead of reading
// the input from its beginning. For BGZF input the htslib block index (INPUT.gzi) is written
// beside it, so that a part reads from any text offset. Standard library and htslib, no Qt.
//
// The side file names the input's stored size, modification time and a checksum of its first
// 64 KiB; an input that differs in any of them makes the index stale, and it is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/file_error.hpp"
#include "text/input_source.hpp"

namespace draveth {

inline constexpr char kStreamCannotSplit[] = "a stream cannot be split into parts";
inline constexpr char kGzipCannotSplit[] =
    "plain gzip data cannot be split into parts; recompress it with bgzip";
inline constexpr char kUtf16CannotSplit[] =
    "UTF-16 text cannot be split into parts; convert it to UTF-8 (iconv -f UTF-16 -t UTF-8)";

// The first bytes of a text show a UTF-16 byte-order mark.
bool IsUtf16(std::string_view head);

struct IndexEntry {
  std::uint64_t offset = 0;      // a record start in the text
  std::int64_t headerLines = 0;  // header lines before it (the records before it)
};

struct InputIndex {
  std::uint64_t textSize = 0;       // bytes of (decompressed) text
  std::int64_t headerLines = 0;     // header lines in the whole text
  std::vector<IndexEntry> entries;  // rising offsets, the first at 0
};

// Text bytes between entries (about).
inline constexpr std::uint64_t kIndexInterval = std::uint64_t{16} << 20;

// The side file of `input`.
std::string IndexPathFor(const std::string& input);

// Reads `input` once and writes its side file (and, for BGZF, its .gzi) safely: both or
// neither, each replacing an earlier one only once both are complete; returns what was
// written. `interval`: text bytes between entries. `cancelled` is asked between blocks (and
// while an output waits): a cancel throws OperationCancelled and writes nothing. Throws
// RefusedInputError (standard input, a pipe, socket or device, plain gzip, UTF-16 text) or
// TextFileError naming the file (unreadable input or index).
InputIndex BuildInputIndex(const std::string& input, std::uint64_t interval = kIndexInterval,
                           const ReadCancelled& cancelled = {});

// The side file of `input` when there is one. Throws RefusedInputError naming the side file
// when it is damaged, stale (the input changed after it was made) or a stream, and
// TextFileError when the system cannot read it.
std::optional<InputIndex> LoadInputIndex(const std::string& input);

}  // namespace draveth
