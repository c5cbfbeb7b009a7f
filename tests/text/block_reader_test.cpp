// Reading files in blocks: plain, gzip and BGZF give the same bytes, whatever the name says;
// corrupt, truncated and foreign compressed files are refused with the file's name.
#include "text/block_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// A writer thread's write to a reader that has gone then fails instead of ending the program.
void BlockPipeSignalInThisThread() {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
}

// Reads `bytes` written into a FIFO by another thread: the text, or the refusal's message.
// `cancellable` reads through the relay that lets a cancel end the wait.
std::string ReadThroughFifo(const fs::path& fifo, const std::string& bytes, bool cancellable) {
  std::thread writer([&] {
    // A reader that stops at damaged data closes its end early: the write then just fails.
    BlockPipeSignalInThisThread();
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  std::string result;
  try {
    BlockReader reader(fifo.string(), 0,
                       cancellable ? ReadCancelled([] { return false; }) : nullptr);
    EXPECT_FALSE(reader.source().IsRegularFile());
    result = ReadBlocks(reader);
  } catch (const TextFileError& error) {
    result = error.what();
  }
  writer.join();
  return result;
}

// Standard input and pipes carry every format; gzip is recognised from the stream's first
// bytes, even when it holds fewer bytes than a BGZF header.
TEST_F(BlockReaderTest, PipesGiveTheBytesOfEveryFormatAndRefuseDamagedGzip) {
  const std::string text = SampleText();
  WriteGzip(dir_ / "whole.gz", text);
  WriteGzip(dir_ / "a.gz", text.substr(0, 1000));
  WriteGzip(dir_ / "b.gz", text.substr(1000));
  WriteBgzf(dir_ / "whole.bgz", text);
  const std::string gzip = ReadBytes(dir_ / "whole.gz");
  std::string corrupt = gzip;
  for (std::size_t i = gzip.size() / 2; i < gzip.size() / 2 + 16; ++i) corrupt[i] ^= 0x5A;
  const fs::path fifo = dir_ / "input.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string refusal = "cannot read '" + fifo.string() + "': corrupt or truncated gzip data";
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"plain", text, text},
      {"gzip", gzip, text},
      {"two gzip members", ReadBytes(dir_ / "a.gz") + ReadBytes(dir_ / "b.gz"), text},
      {"BGZF", ReadBytes(dir_ / "whole.bgz"), text},
      {"corrupt gzip", corrupt, refusal},
      {"truncated gzip", gzip.substr(0, gzip.size() / 2), refusal},
      {"gzip magic alone", "\x1F\x8B", refusal},
  };
  for (const Case& c : cases) {
    for (const bool cancellable : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (cancellable ? ", cancellable" : ""));
      // Megabytes of text: on a mismatch show what was read only by its start.
      const std::string got = ReadThroughFifo(fifo, c.bytes, cancellable);
      EXPECT_TRUE(got == c.expected) << got.size() << " bytes: " << got.substr(0, 120);
    }
  }
  // The same short file stored on disk.
  WritePlain(dir_ / "magic.gz", "\x1F\x8B");
  EXPECT_EQ(ReadError(dir_ / "magic.gz"),
            "cannot read '" + (dir_ / "magic.gz").string() + "': corrupt or truncated gzip data");
}

// A cancel while a gzip stream waits for more data ends the input there, as it does for plain
// text: the cut member is no damage to report.
TEST_F(BlockReaderTest, CancelInsideAGzipStreamEndsItQuietly) {
  const std::string text = SampleText();
  WriteGzip(dir_ / "whole.gz", text);
  const std::string gzip = ReadBytes(dir_ / "whole.gz");
  const fs::path fifo = dir_ / "input.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::atomic<bool> cancelled{false};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    BlockPipeSignalInThisThread();
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    // Half the data, then the writer stays until the reader is done.
    (void)!::write(fd, gzip.data(), gzip.size() / 2);
    while (!done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::close(fd);
  });
  std::string read;
  try {
    // Opening has seen the stream's first bytes: the relay has started to pass them on.
    BlockReader reader(fifo.string(), 0, [&] { return cancelled.load(); });
    cancelled.store(true);
    read = ReadBlocks(reader);
  } catch (const TextFileError& error) {
    ADD_FAILURE() << error.what();
  }
  done.store(true);
  writer.join();
  EXPECT_TRUE(text.starts_with(read)) << read.size() << " bytes";
}

TEST_F(BlockReaderTest, MissingFileAndFolderAreRefusedWithTheSystemsReason) {
  EXPECT_EQ(ReadError(dir_ / "missing"),
            "cannot read '" + (dir_ / "missing").string() + "': No such file or directory");
  EXPECT_EQ(ReadError(dir_), "cannot read '" + dir_.string() + "': Is a directory");
}

}  // namespace
}  // namespace draveth
