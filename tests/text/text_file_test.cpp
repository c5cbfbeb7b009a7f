// Decoding, line ends, and writes that never destroy an earlier file.
#include "text/text_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_folder.hpp"

namespace draveth {
namespace {

namespace fs = std::filesystem;

// The name becomes the end of the gtest test name through the lambda at the bottom of the suite,
// so it must be unique and hold just letters, digits and underscores.
struct DecodeCase {
  std::string name;
  std::string bytes;
  std::vector<std::string> lines;
};

// gtest prints a failing parameter with this operator; without it the report would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const DecodeCase& c) {
  return out << c.name;
}

class DecodeTextLinesCases : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextLinesCases, GiveUtf8LinesWithoutBreaks) {
  EXPECT_EQ(DecodeTextLines(GetParam().bytes), GetParam().lines);
}

using Lines = std::vector<std::string>;

// The UTF-16 cases give std::string an explicit length because their text holds NUL bytes, and a
// plain literal would end at the first one. A case that is edited needs its count adjusted too:
// the mark and five two-byte units make 12. In Windows1252 the byte E9 is followed by a space,
// which is not valid UTF-8, so the text is read as single bytes: E9 becomes C3 A9 and 80 becomes
// the euro sign, E2 82 AC.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeTextLinesCases,
    ::testing::Values(
        DecodeCase{"Empty", "", Lines{}}, DecodeCase{"NoFinalBreak", "a\nb", Lines{"a", "b"}},
        DecodeCase{"FinalBreakAddsNoLine", "a\r\n", Lines{"a"}},
        DecodeCase{"EmptyLinesKept", "a\r\n\r\nb\n\n", Lines{"a", "", "b", ""}},
        DecodeCase{"MixedLineEnds", "a\rb\nc\r\nd", Lines{"a", "b", "c", "d"}},
        DecodeCase{"LoneCrBeforeLf", "a\r\rb", Lines{"a", "", "b"}},
        DecodeCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF>x\nm", Lines{">x", "m"}},
        DecodeCase{"Utf8WithoutMark", "\xC3\xA9\n", Lines{"\xC3\xA9"}},
        DecodeCase{"Windows1252", "caf\xE9 \x80\n", Lines{"caf\xC3\xA9 \xE2\x82\xAC"}},
        DecodeCase{"Utf16LittleEndian", std::string("\xFF\xFE>\0a\0\r\0\n\0\xE9\0", 12),
                   Lines{">a", "\xC3\xA9"}},
        DecodeCase{"Utf16BigEndian", std::string("\xFE\xFF\0>\0a\0\n\0b", 10), Lines{">a", "b"}}),
    [](const auto& info) { return info.param.name; });

class TextFileTest : public ::testing::Test {
 protected:
  // Lets a test notice a leftover temporary file as one entry too many. Files in subfolders are
  // not counted.
  std::size_t EntriesInFolder() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }

  test_files::TempFolder folder_;
  // Initialised from folder_, so it must stay declared after it: members are built in declaration
  // order.
  const fs::path dir_ = folder_.path();
};

TEST_F(TextFileTest, WritesCarriageReturnLineFeedAfterEveryLine) {
  const fs::path out = dir_ / "out.txt";
  WriteTextLines(out.string(), {"a", "", "\xC3\xA9"});
  // An empty line is a bare CR LF, and no byte order mark is put in front of the non-ASCII text.
  EXPECT_EQ(test_files::ReadBytes(out), "a\r\n\r\n\xC3\xA9\r\n");
  EXPECT_EQ(ReadTextLines(out.string()), (Lines{"a", "", "\xC3\xA9"}));
}

TEST_F(TextFileTest, ReplacesAnExistingFileKeepingItsPermissions) {
  const fs::path out = dir_ / "out.txt";
  // The unnamed stream closes at the end of this statement, so "old" is on disk before the file is
  // replaced.
  std::ofstream(out) << "old";
  // Under the common umask 022 a newly made file would get 0644, so 0640 shows that the old mode
  // was carried over.
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
  WriteTextLines(out.string(), {"new"});
  EXPECT_EQ(test_files::ReadBytes(out), "new\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  // The mask removes the file type bits and keeps the permissions with setuid, setgid and sticky.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesInFolder(), 1u) << "no temporary file left";
}

TEST_F(TextFileTest, NewFileTakesTheUmaskAndLeavesItUnchanged) {
  // The umask belongs to the whole process. A new file asks for 0666, and 0666 without the bits of
  // 027 is 0640.
  const mode_t old = ::umask(027);
  WriteTextLines((dir_ / "new.txt").string(), {"x"});
  // Reading the umask means setting it, so one call both restores the old value and returns what
  // the write left behind. It comes before the ASSERT lines, whose early return would otherwise
  // leave 027 in force for later tests.
  const mode_t during = ::umask(old);
  struct stat st {};
  ASSERT_EQ(::stat((dir_ / "new.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(during, 027u);
  EXPECT_EQ(EntriesInFolder(), 1u) << "no temporary file left";
}

TEST_F(TextFileTest, MissingFolderFailsWithTheSystemReason) {
  const fs::path out = dir_ / "no" / "out.txt";
  try {
    WriteTextLines(out.string(), {"x"});
    // Reached when nothing was thrown; without it the test would pass with no error at all.
    FAIL() << "no error";
  } catch (const TextFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write '" + out.string() + "': No such file or directory");
    EXPECT_EQ(error.path(), out.string());
  }
}

TEST_F(TextFileTest, FullDeviceIsWrittenInPlaceAndTheShortWriteReported) {
  // Through a link of the test's own: a fault that renamed over the target replaces the link.
  const fs::path full = dir_ / "full";
  // /dev/full opens normally but fails writes with ENOSPC, so the error comes from sending the
  // bytes and not from opening the target.
  fs::create_symlink("/dev/full", full);
  try {
    WriteTextLines(full.string(), {"x"});
    FAIL() << "no error";
  } catch (const TextFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot write '" + full.string() + "': No space left on device");
  }
  // is_symlink looks at the link itself without following it, so a regular file put in its place
  // would be noticed.
  EXPECT_TRUE(fs::is_symlink(full)) << "the device must be written in place, never replaced";
}

TEST_F(TextFileTest, FolderAsTargetIsRefusedAndLeftAlone) {
  const fs::path target = dir_ / "folder";
  fs::create_directory(target);
  EXPECT_THROW(WriteTextLines(target.string(), {"x"}), TextFileError);
  EXPECT_TRUE(fs::is_directory(target));
  // The one entry is the target folder itself, so no temporary file stays beside it.
  EXPECT_EQ(EntriesInFolder(), 1u);
}

TEST_F(TextFileTest, UnreadableInputNamesTheFileAndReason) {
  const fs::path missing = dir_ / "missing.txt";
  try {
    ReadTextLines(missing.string());
    FAIL() << "no error";
  } catch (const TextFileError& error) {
    EXPECT_EQ(std::string(error.what()),
              "cannot read '" + missing.string() + "': No such file or directory");
  }
  try {
    // On Linux a folder can be opened for reading and fails with EISDIR when it is read, so this
    // covers an error after a successful open.
    ReadTextLines(dir_.string());
    FAIL() << "no error";
  } catch (const TextFileError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot read '" + dir_.string() + "': Is a directory");
  }
}

TEST_F(TextFileTest, NulOutsideUtf16IsRefusedAndUtf16WithAMarkIsRead) {
  struct Case {
    std::string bytes;
    const char* reason;  // nullptr: read; else how the refusal's reason starts
  };
  using namespace std::string_literals;
  const char* kNulBytes = "not a text file: NUL byte at byte offset ";
  const char* kNulCharacter = "not a text file: NUL character in UTF-16 text";
  // The s suffix keeps the bytes after an embedded NUL. In the third case \0001 is a NUL followed
  // by the digit 1, since an octal escape takes at most three digits.
  const Case cases[] = {
      {">gi|1|\r\n"s, nullptr},
      {"\xFF\xFE>\0g\0i\0|\0"s, nullptr},            // UTF-16 LE with its mark
      {">\0g\0i\0|\0001\0|\0\r\0\n\0"s, kNulBytes},  // the same without the mark
      {"\0>\0g\0i"s, kNulBytes},                     // big-endian without the mark
      {"\xEF\xBB\xBFMK\0V"s, kNulBytes},             // UTF-8 with a mark
      {"\xFF\xFEM\0\0\0K\0"s, kNulCharacter},        // a U+0000 inside UTF-16
  };
  for (const Case& c : cases) {
    const fs::path file = dir_ / "input.txt";
    // Opening truncates the file, so nothing of the previous case is left in it.
    std::ofstream(file, std::ios::binary) << c.bytes;
    if (c.reason == nullptr) {
      EXPECT_NO_THROW(ReadTextLines(file.string()));
      continue;
    }
    try {
      ReadTextLines(file.string());
      // Unlike FAIL, this does not return, so the remaining cases still run.
      ADD_FAILURE() << "read a file with NUL";
    } catch (const TextFileError& error) {
      // Comparing just the start leaves the byte offset that follows kNulBytes unchecked.
      EXPECT_TRUE(
          std::string(error.what()).starts_with("cannot read '" + file.string() + "': " + c.reason))
          << error.what();
    }
  }
}

}  // namespace
}  // namespace draveth
