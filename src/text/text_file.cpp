#include "text/text_file.hpp"

#include "text/block_reader.hpp"
#include "text/line_decoder.hpp"
#include "text/output_file.hpp"

namespace draveth {

std::vector<std::string> DecodeTextLines(std::string_view bytes) {
  std::vector<std::string> lines;
  LineDecoder decoder([&lines](std::string_view line) { lines.emplace_back(line); });
  decoder.Feed(bytes);
  decoder.Finish();
  return lines;
}

std::vector<std::string> ReadTextLines(const std::string& path, ReadCancelled cancelled) {
  BlockReader reader(path, 0, std::move(cancelled));
  std::vector<std::string> lines;
  LineDecoder decoder([&lines](std::string_view line) { lines.emplace_back(line); });
  try {
    for (std::string_view block = reader.Next(); !block.empty(); block = reader.Next()) {
      decoder.Feed(block);
    }
    decoder.Finish();
  } catch (const NotTextError& error) {
    throw TextFileError(reader.source().name(), error.what(), false);
  }
  return lines;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  OutputFile file(path);
  file.Write(bytes);
  file.Commit();
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  OutputFile file(path);
  for (const std::string& line : lines) file.WriteLine(line);
  file.Commit();
}

}  // namespace draveth
