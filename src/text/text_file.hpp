// Reading and writing the text files of Draveth (input sequences, results, score lists).
// Standard library only, no Qt.
//
// Reading: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one, valid UTF-8
// is read as UTF-8 and anything else as Windows-1252. Lines end at CR LF, LF or CR; a line
// break at the very end adds no empty line. Lines come back as UTF-8 without their breaks.
//
// Writing: UTF-8 without a byte-order mark, every line ended by CR LF (the last one too).
// A regular file (or a path that does not exist yet) is written to a temporary file beside
// it and renamed over it, so a failed write never destroys an earlier file. A target that
// exists and is not a regular file (/dev/null, /dev/full, a FIFO, a terminal) is opened and
// written in place. Every write and the final close are checked.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace draveth {

// A file that could not be read or written. what() names the file and the system's reason,
// e.g. "cannot read 'in.fasta': No such file or directory".
class TextFileError : public std::runtime_error {
 public:
  TextFileError(const std::string& path, const std::string& reason, bool writing);
  const std::string& path() const noexcept { return path_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// Reasons of the refusal of a file holding NUL, which is not text: outside UTF-16 (no
// UTF-16 byte-order mark), and as a decoded UTF-16 character.
inline constexpr char kNulBytesReason[] =
    "holds NUL bytes, so it is not a text file (UTF-16 needs a byte-order mark)";
inline constexpr char kNulCharacterReason[] = "holds NUL characters, so it is not a text file";

// Decodes a whole file's bytes (see above) into lines.
std::vector<std::string> DecodeTextLines(std::string_view bytes);

// Reads `path` ("-" is standard input) into lines. Throws TextFileError, also for a file that
// holds NUL (see the reasons above).
std::vector<std::string> ReadTextLines(const std::string& path);

// Writes `lines` to `path` ("-" is standard output), each followed by CR LF.
// Throws TextFileError; on failure an existing regular file at `path` is unchanged.
void WriteTextLines(const std::string& path, const std::vector<std::string>& lines);

// Writes `bytes` as they are, with the same replace-safely rules as WriteTextLines.
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace draveth
