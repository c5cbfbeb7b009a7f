// Reading files in blocks: plain, gzip and BGZF give the same bytes, whatever the name says;
// corrupt, truncated and foreign compressed files are refused with the file's name.
#include "text/block_reader.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/compressed_files.hpp"
#include "support/temp_folder.hpp"
#include "text/file_error.hpp"

namespace draveth {
namespace {

namespace fs = std::filesystem;
using test_files::ReadBytes;
using test_files::WriteBgzf;
using test_files::WriteGzip;

void WritePlain(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Several megabytes of FASTA-like text, more than one block and one BGZF block.
std::string SampleText() {
  std::string text;
  for (int i = 0; text.size() < 5 * BlockReader::kBlockBytes / 2; ++i) {
    text += ">gi|" + std::to_string(i) + "|ref| protein [Org]\r\n";
    text += std::string(60 + i % 50, "ACDEFGHIKLMNPQRSTVWY"[i % 20]) + "\n";
  }
  return text;
}

std::string ReadBlocks(BlockReader& reader) {
  std::string bytes;
  for (std::string_view block = reader.Next(); !block.empty(); block = reader.Next()) {
    bytes.append(block);
  }
  return bytes;
}

std::string ReadAll(const fs::path& path, int threads, InputFormat expected) {
  BlockReader reader(path.string(), threads);
  EXPECT_EQ(reader.source().format(), expected);
  const std::string bytes = ReadBlocks(reader);
  EXPECT_EQ(reader.source().StoredSize(), fs::file_size(path));
  if (!bytes.empty()) {
    EXPECT_GT(reader.source().StoredBytesRead(), 0u);
  }
  return bytes;
}

// The message of the refusal, reading with and without decompression threads.
std::string ReadError(const fs::path& path) {
  std::string messages[2];
  for (int threads : {0, 2}) {
    try {
      BlockReader reader(path.string(), threads);
      ReadBlocks(reader);
      messages[threads / 2] = "(read without an error)";
    } catch (const TextFileError& error) {
      messages[threads / 2] = error.what();
    }
  }
  EXPECT_EQ(messages[0], messages[1]);
  return messages[0];
}

class BlockReaderTest : public ::testing::Test {
 protected:
  test_files::TempFolder folder_;
  const fs::path dir_ = folder_.path();
};

TEST_F(BlockReaderTest, PlainGzipAndBgzfGiveTheSameBytesRecognisedByContent) {
  const std::string text = SampleText();
  // Names that say the opposite of the content: only the first bytes count.
  WritePlain(dir_ / "plain.gz", text);
  WriteGzip(dir_ / "gzip.txt", text);
  WriteBgzf(dir_ / "bgzf.fasta", text);
  EXPECT_EQ(ReadAll(dir_ / "plain.gz", 0, InputFormat::kPlain), text);
  EXPECT_EQ(ReadAll(dir_ / "gzip.txt", 0, InputFormat::kGzip), text);
  EXPECT_EQ(ReadAll(dir_ / "bgzf.fasta", 0, InputFormat::kBgzf), text);
  EXPECT_EQ(ReadAll(dir_ / "bgzf.fasta", 3, InputFormat::kBgzf), text);
  // Several gzip members one after another (cat a.gz b.gz) are one stream.
  WriteGzip(dir_ / "a.gz", text.substr(0, 1000));
  WriteGzip(dir_ / "b.gz", text.substr(1000));
  WritePlain(dir_ / "ab.gz", ReadBytes(dir_ / "a.gz") + ReadBytes(dir_ / "b.gz"));
  EXPECT_EQ(ReadAll(dir_ / "ab.gz", 0, InputFormat::kGzip), text);
}

TEST_F(BlockReaderTest, EmptyFilesHaveNoBlocks) {
  WritePlain(dir_ / "empty", "");
  WriteGzip(dir_ / "empty.gz", "");
  EXPECT_EQ(ReadAll(dir_ / "empty", 0, InputFormat::kPlain), "");
  EXPECT_EQ(ReadAll(dir_ / "empty.gz", 0, InputFormat::kGzip), "");
}

TEST_F(BlockReaderTest, CorruptTruncatedAndForeignCompressedFilesAreRefused) {
  const std::string text = SampleText();
  WriteGzip(dir_ / "whole.gz", text);
  WriteBgzf(dir_ / "whole.bgz", text);
  const std::string gzip = ReadBytes(dir_ / "whole.gz");
  const std::string bgzf = ReadBytes(dir_ / "whole.bgz");
  std::string corrupt = gzip;
  for (std::size_t i = gzip.size() / 2; i < gzip.size() / 2 + 16; ++i) corrupt[i] ^= 0x5A;
  WritePlain(dir_ / "corrupt.gz", corrupt);
  WritePlain(dir_ / "truncated.gz", gzip.substr(0, gzip.size() / 2));
  WritePlain(dir_ / "truncated.bgz", bgzf.substr(0, bgzf.size() / 2));
  WritePlain(dir_ / "tail-cut.gz", gzip.substr(0, gzip.size() - 4));  // no length field
  const std::string gzipRefusal = ": corrupt or truncated gzip data";
  EXPECT_EQ(ReadError(dir_ / "corrupt.gz"),
            "cannot read '" + (dir_ / "corrupt.gz").string() + "'" + gzipRefusal);
  EXPECT_EQ(ReadError(dir_ / "truncated.gz"),
            "cannot read '" + (dir_ / "truncated.gz").string() + "'" + gzipRefusal);
  EXPECT_EQ(ReadError(dir_ / "tail-cut.gz"),
            "cannot read '" + (dir_ / "tail-cut.gz").string() + "'" + gzipRefusal);
  EXPECT_EQ(ReadError(dir_ / "truncated.bgz"),
            "cannot read '" + (dir_ / "truncated.bgz").string() +
                "': corrupt or truncated BGZF data (no end-of-file marker)");
  std::string damaged = bgzf;
  for (std::size_t i = bgzf.size() / 2; i < bgzf.size() / 2 + 16; ++i) damaged[i] ^= 0x5A;
  WritePlain(dir_ / "corrupt.bgz", damaged);
  EXPECT_EQ(ReadError(dir_ / "corrupt.bgz"), "cannot read '" + (dir_ / "corrupt.bgz").string() +
                                                 "': corrupt or truncated BGZF data");
  // Cut where a block ends: only the missing end-of-file marker shows it.
  WritePlain(dir_ / "no-marker.bgz", bgzf.substr(0, bgzf.size() - 28));
  EXPECT_EQ(ReadError(dir_ / "no-marker.bgz"),
            "cannot read '" + (dir_ / "no-marker.bgz").string() +
                "': corrupt or truncated BGZF data (no end-of-file marker)");
  WritePlain(dir_ / "seq.xz", std::string("\xFD"
                                          "7zXZ\0\0\4",
                                          8));
  EXPECT_EQ(
      ReadError(dir_ / "seq.xz"),
      "cannot read '" + (dir_ / "seq.xz").string() +
          "': not a text file: xz-compressed data (only gzip and bgzip compression are read)");
}

// A part of an input may start anywhere up to the end of the text, the end included (it then
// reads nothing); a start beyond the end is refused.
TEST_F(BlockReaderTest, PlainTextStartsUpToItsEndAndNotBeyond) {
  const std::string text = ">a\nACGT\n>b\nKL\n";
  const std::string path = (dir_ / "plain.fasta").string();
  WritePlain(path, text);
  for (const std::size_t start : {std::size_t{3}, text.size() - 1, text.size()}) {
    BlockReader reader(path, 0, {}, start);
    EXPECT_EQ(ReadBlocks(reader), text.substr(start)) << "from " << start;
  }
  try {
    BlockReader reader(path, 0, {}, text.size() + 1);
    ReadBlocks(reader);
    ADD_FAILURE() << "a start past the end was read";
  } catch (const TextFileError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read '" + path +
                                             "': cannot read from text offset " +
                                             std::to_string(text.size() + 1) + " (past the end?)");
  }
}

TEST_F(BlockReaderTest, MissingFileAndFolderAreRefusedWithTheSystemsReason) {
  EXPECT_EQ(ReadError(dir_ / "missing"),
            "cannot read '" + (dir_ / "missing").string() + "': No such file or directory");
  EXPECT_EQ(ReadError(dir_), "cannot read '" + dir_.string() + "': Is a directory");
}

}  // namespace
}  // namespace draveth
