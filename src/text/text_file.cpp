/*
 * Loads text into vectors of UTF-8 lines and saves lines or raw bytes through an OutputFile.
 * Blocks from a BlockReader go to a LineDecoder, whose callback appends each completed line;
 * Finish must follow the last block, or a final line without a break would be lost. The writers
 * must reach Commit, since an exception before it leaves a regular target unchanged.
 */
#include "text/text_file.hpp"

#include <limits>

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
  return ReadTextLinesUpTo(path, std::numeric_limits<std::size_t>::max(), std::move(cancelled));
}

TextTooLongError::TextTooLongError(const std::string& path, std::size_t limit)
    : TextFileError(path, "the text is longer than " + std::to_string(limit) + " bytes", false) {}

std::vector<std::string> ReadTextLinesUpTo(const std::string& path, std::size_t maxTextBytes,
                                           ReadCancelled cancelled) {
  BlockReader reader(path, 0, std::move(cancelled));
  std::vector<std::string> lines;
  std::size_t text = 0;
  LineDecoder decoder([&lines, &text](std::string_view line) {
    lines.emplace_back(line);
    // A break counts as one byte even when it is CR LF: "ab" and "cd" add 3 + 3 = 6.
    text += line.size() + 1;
  });
  try {
    for (std::string_view block = reader.Next(); !block.empty(); block = reader.Next()) {
      decoder.Feed(block);
      // The line begun counts too: a line that never ends is refused as it grows.
      if (text + decoder.PendingLineBytes() > maxTextBytes) {
        throw TextTooLongError(reader.source().name(), maxTextBytes);
      }
    }
    decoder.Finish();
  } catch (const NotTextError& error) {
    // The decoder's message names no file, so the name is added here; TextTooLongError passes this
    // handler by.
    throw TextFileError(reader.source().name(), error.what(), false);
  }
  // Finish can still deliver an unbroken last line, raising the total after the loop's last check.
  if (text > maxTextBytes) throw TextTooLongError(reader.source().name(), maxTextBytes);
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
