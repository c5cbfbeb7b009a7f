// Reading and writing whole text files of Draveth (input sequences, score lists, pictures).
// Standard library only, no Qt. The same streaming reader and results-file writer that the
// batch job uses (text/block_reader.hpp, text/line_decoder.hpp, text/output_file.hpp) do
// the work, so every file follows one set of rules:
//
// Reading: gzip and BGZF files are decompressed; a byte-order mark selects UTF-8, UTF-16 LE
// or UTF-16 BE; without one, each line is UTF-8 when valid and Windows-1252 otherwise. Lines
// end at CR LF, LF or CR; a line break at the very end adds no empty line. Lines come back as
// UTF-8 without their breaks. A file holding NUL bytes (outside UTF-16) is refused.
//
// Writing: UTF-8 without a byte-order mark, every line ended by CR LF (the last one too),
// through OutputFile: a failed write never destroys an earlier file, and links, owner,
// group and mode of a replaced file are kept.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/file_error.hpp"
#include "text/input_source.hpp"

namespace draveth {

// Decodes a whole file's bytes (see above) into lines. Throws NotTextError (text/line_decoder.hpp)
// for NUL bytes outside UTF-16.
std::vector<std::string> DecodeTextLines(std::string_view bytes);

// Reads `path` ("-" is standard input) into lines. Throws TextFileError (also for a file
// that is not text, or a corrupt or truncated compressed file). With `cancelled`, a wait for a
// stream's data asks it (see InputSource); a cancel ends the lines there.
std::vector<std::string> ReadTextLines(const std::string& path, ReadCancelled cancelled = {});

// The text of an input is longer than its reader takes; reading stopped there.
class TextTooLongError : public TextFileError {
 public:
  TextTooLongError(const std::string& path, std::size_t limit);
};

// ReadTextLines for a reader that takes at most `maxTextBytes` of decoded text (lines and
// one byte per line break): reading stops as soon as the text passes that, with
// TextTooLongError, so that a huge input is refused after reading just past the limit.
std::vector<std::string> ReadTextLinesUpTo(const std::string& path, std::size_t maxTextBytes,
                                           ReadCancelled cancelled = {});

// Writes `lines` to `path` ("-" is standard output), each followed by CR LF.
// Throws TextFileError; on failure an existing regular file at `path` is unchanged.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// Writes `bytes` as they are, with the same replace-safely rules as WriteTextLines.
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace draveth
