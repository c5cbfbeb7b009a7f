// The merge of a sharded run's parts: the bytes are cut into up to four parts at 0xFF bytes
// (the first byte picks whether the input's record total is checked), each written to a file
// of its own, and merged. A merge either refuses with a file error or writes the header line
// and rows numbered 1, 2, 3, ... each ended by CR LF; a refusal leaves no output behind.
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/merge_parts.hpp"
#include "text/file_error.hpp"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "merge_fuzz_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return std::filesystem::path(pattern);
  }();
  return folder;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool checkTotal = (data[0] & 1) != 0;
  const std::int64_t total = data[0] >> 1;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string> parts;
  while (parts.size() < 4) {
    const std::size_t cut = rest.find('\xFF');
    const std::string path = (Folder() / ("part" + std::to_string(parts.size()))).string();
    std::ofstream(path, std::ios::binary) << rest.substr(0, cut);
    parts.push_back(path);
    if (cut == std::string_view::npos) break;
    rest.remove_prefix(cut + 1);
  }
  const std::filesystem::path output = Folder() / "merged.csv";
  std::filesystem::remove(output);
  std::int64_t rows = 0;
  try {
    rows = draveth::MergeParts(parts, output.string(),
                               checkTotal ? std::optional<std::int64_t>(total) : std::nullopt);
  } catch (const draveth::TextFileError&) {
    if (std::filesystem::exists(output)) std::abort();
    return 0;
  }
  if (checkTotal && rows != total) std::abort();
  // The header line, then rows 1..rows in order.
  const std::string merged = ReadAll(output);
  std::size_t at = merged.find("\r\n");
  if (at == std::string::npos) std::abort();
  for (std::int64_t expected = 1; expected <= rows; ++expected) {
    const std::size_t start = at + 2;
    at = merged.find("\r\n", start);
    if (at == std::string::npos) std::abort();
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(merged.data() + start, merged.data() + at, number);
    if (error != std::errc() || number != expected || *end != ',') std::abort();
  }
  if (at + 2 != merged.size()) std::abort();
  return 0;
}
