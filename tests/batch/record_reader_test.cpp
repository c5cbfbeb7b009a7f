// Records cut as the input is read: a file in any block size and form, and the window's
// lines, give the records that SplitRecords gives for the whole text.
#include "batch/record_reader.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "batch/record_split.hpp"
#include "support/compressed_files.hpp"
#include "support/temp_folder.hpp"
#include "text/text_file.hpp"

namespace draveth {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> ReadRecords(RecordReader& reader) {
  std::vector<std::string> records;
  for (std::string record; reader.Next(record);) records.push_back(record);
  return records;
}

TEST(RecordReader, FilesAndLinesGiveTheRecordsOfTheWholeText) {
  test_files::TempFolder folder;
  const std::vector<std::string> texts = {
      "",
      "MKV\nACDEF",
      "pre\r\nabc>gi|1|x| p [O]\nmkv\nNC_000913 complete genome\nGH",
      "pre\n>a\r\nAC\rDE\r\n>b\n>c\nac\n\n>d",
      "\xEF\xBB\xBF>caf\xC3\xA9\nMK\n>x\xE9\nAA\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::vector<std::string> expected = SplitRecords(DecodeTextLines(text));
    const fs::path plain = folder.path() / "in.fasta";
    const fs::path gzip = folder.path() / "in.fasta.gz";
    std::ofstream(plain, std::ios::binary) << text;
    test_files::WriteGzip(gzip, text);
    for (const fs::path& file : {plain, gzip}) {
      RecordReader reader(file.string(), 1);
      EXPECT_EQ(ReadRecords(reader), expected);
      EXPECT_EQ(CountRecordsInFile(file.string(), 1), static_cast<std::int64_t>(expected.size()));
    }
    RecordReader lines(DecodeTextLines(text));
    EXPECT_EQ(ReadRecords(lines), expected);
  }
}

// Records that span blocks, and many records in one block, come out whole and in order.
TEST(RecordReader, RecordsAcrossBlocks) {
  test_files::TempFolder folder;
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    const std::string header = ">r" + std::to_string(i);
    const std::string sequence(static_cast<std::size_t>(i % 7 == 0 ? 900000 : 50 + i), 'A');
    text += header + "\r\n" + sequence + "\r\n";
    expected.push_back(header + "\n" + sequence);
  }
  test_files::WriteBgzf(folder.path() / "in.bgz", text);
  RecordReader reader((folder.path() / "in.bgz").string(), 2);
  EXPECT_EQ(ReadRecords(reader), expected);
}

}  // namespace
}  // namespace draveth
