// The results file: nothing changes before the point of no return, and the replace keeps what
// users expect of a file they own. Cases about permissions run in a child process as the user
// "nobody", since the tests run as root.
#include "text/output_file.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "support/temp_folder.hpp"
#include "text/file_error.hpp"

namespace draveth {
namespace {

namespace fs = std::filesystem;
using test_files::ReadBytes;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Writes `lines` to `path` through a OutputFile and commits.
void WriteResults(const std::string& path, const std::vector<std::string>& lines) {
  OutputFile file(path);
  for (const std::string& line : lines) file.WriteLine(line);
  file.Commit();
}

struct stat StatOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `fn` in a child process and returns its exit code (-1 when it did not exit).
int InChild(const std::function<int()>& fn) {
  const pid_t child = ::fork();
  if (child == 0) {
    int code = 100;
    try {
      code = fn();
    } catch (...) {
      code = 101;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 when writing `path` is refused with `reason` (checked in the child).
int RefusedWith(const std::string& path, const std::string& reason) {
  try {
    WriteResults(path, {"new"});
  } catch (const TextFileError& error) {
    return error.reason() == reason ? 0 : 2;
  }
  return 1;
}

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ::chmod(dir_.c_str(), 0777); }

  // The user "nobody", for the permission cases; skips the test when it cannot switch.
  bool FindNobody() {
    if (::geteuid() != 0) return false;
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return false;
    uid_ = nobody->pw_uid;
    gid_ = nobody->pw_gid;
    return true;
  }
  // Runs `fn` in a child process as nobody.
  int AsNobody(const std::function<int()>& fn) {
    return InChild([&] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0) return 99;
      return fn();
    });
  }

  test_files::TempFolder folder_;
  const fs::path dir_ = folder_.path();
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

TEST_F(OutputFileTest, NewAndReplacedFilesGetTheLinesWithCrLf) {
  const fs::path out = dir_ / "results.csv";
  WriteResults(out, {"a", "", "\xC3\xA9"});
  EXPECT_EQ(ReadBytes(out), "a\r\n\r\n\xC3\xA9\r\n");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(StatOf(out).st_mode & 07777, 0666 & ~mask);
  WriteResults(out, {"b"});
  EXPECT_EQ(ReadBytes(out), "b\r\n");
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"results.csv"});
}

// Before the point of no return (Commit), dropping the file changes nothing, also once it is
// finished (complete and closed, as outputs that go together are before any is committed).
TEST_F(OutputFileTest, WithoutCommitTheTargetIsUntouchedAndNothingIsLeft) {
  const fs::path out = dir_ / "results.csv";
  for (const bool finished : {false, true}) {
    SCOPED_TRACE(finished ? "finished" : "written");
    WriteText(out, "earlier results");
    {
      OutputFile file(out);
      for (int i = 0; i < 100000; ++i) file.WriteLine("row row row row");  // past one flush
      if (finished) file.Finish();
    }
    EXPECT_EQ(ReadBytes(out), "earlier results");
    EXPECT_EQ(Entries(dir_), std::vector<std::string>{"results.csv"});
  }
}

// Fault 2: a rename needs only the folder, so it would replace a file the user may not write.
TEST_F(OutputFileTest, FileTheUserMayNotWriteIsRefusedAndUnchanged) {
  if (!FindNobody()) GTEST_SKIP() << "needs root to act as the user nobody";
  const fs::path readOnly = dir_ / "mine-read-only.csv";
  const fs::path others = dir_ / "someone-elses.csv";
  WriteText(readOnly, "old");
  WriteText(others, "old");
  ::chown(readOnly.c_str(), uid_, gid_);
  ::chmod(readOnly.c_str(), 0444);
  ::chmod(others.c_str(), 0644);  // owned by root
  EXPECT_EQ(AsNobody([&] { return RefusedWith(readOnly, "Permission denied"); }), 0);
  EXPECT_EQ(AsNobody([&] { return RefusedWith(others, "Permission denied"); }), 0);
  EXPECT_EQ(ReadBytes(readOnly), "old");
  EXPECT_EQ(ReadBytes(others), "old");
  EXPECT_EQ(StatOf(readOnly).st_uid, uid_);
  EXPECT_EQ(StatOf(readOnly).st_mode & 07777, 0444u);
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"mine-read-only.csv", "someone-elses.csv"}));
}

// Fault 3: links, owner, group and mode survive the replace.
TEST_F(OutputFileTest, SymbolicLinkKeepsPointingAtItsNowReplacedTarget) {
  fs::create_directory(dir_ / "real");
  WriteText(dir_ / "real" / "target.csv", "old");
  fs::create_symlink("real/target.csv", dir_ / "link.csv");
  WriteResults(dir_ / "link.csv", {"new"});
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
  EXPECT_EQ(fs::read_symlink(dir_ / "link.csv"), "real/target.csv");
  EXPECT_EQ(ReadBytes(dir_ / "real" / "target.csv"), "new\r\n");
  // A link whose target does not exist yet creates that target.
  fs::create_symlink("made.csv", dir_ / "dangling.csv");
  WriteResults(dir_ / "dangling.csv", {"made"});
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.csv"));
  EXPECT_EQ(ReadBytes(dir_ / "made.csv"), "made\r\n");
}

TEST_F(OutputFileTest, HardLinksStayOneFile) {
  WriteText(dir_ / "a.csv", "old old old old");
  fs::create_hard_link(dir_ / "a.csv", dir_ / "b.csv");
  const ino_t inode = StatOf(dir_ / "a.csv").st_ino;
  WriteResults(dir_ / "a.csv", {"new"});
  EXPECT_EQ(ReadBytes(dir_ / "b.csv"), "new\r\n");
  EXPECT_EQ(StatOf(dir_ / "a.csv").st_ino, inode);
  EXPECT_EQ(StatOf(dir_ / "a.csv").st_nlink, 2u);
  EXPECT_EQ(Entries(dir_), (std::vector<std::string>{"a.csv", "b.csv"}));
}

TEST_F(OutputFileTest, OwnerGroupAndModeOfAnotherUsersFileAreKept) {
  if (!FindNobody()) GTEST_SKIP() << "needs root to give a file to the user nobody";
  const fs::path out = dir_ / "theirs.csv";
  WriteText(out, "old");
  ::chown(out.c_str(), uid_, gid_);
  ::chmod(out.c_str(), 0640);
  WriteResults(out, {"new"});
  const struct stat st = StatOf(out);
  EXPECT_EQ(ReadBytes(out), "new\r\n");
  EXPECT_EQ(st.st_uid, uid_);
  EXPECT_EQ(st.st_gid, gid_);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Fault 4: a writable file in a folder the user may not write into, and a long name.
TEST_F(OutputFileTest, WritableFileInReadOnlyFolderIsWrittenInPlace) {
  if (!FindNobody()) GTEST_SKIP() << "needs root to act as the user nobody";
  const fs::path folder = dir_ / "read-only-folder";
  fs::create_directory(folder);
  WriteText(folder / "mine.csv", "old contents, longer than the new ones");
  ::chown((folder / "mine.csv").c_str(), uid_, gid_);
  ::chmod(folder.c_str(), 0555);
  EXPECT_EQ(AsNobody([&] {
              WriteResults(folder / "mine.csv", {"new"});
              return 0;
            }),
            0);
  EXPECT_EQ(ReadBytes(folder / "mine.csv"), "new\r\n");
  EXPECT_EQ(StatOf(folder / "mine.csv").st_uid, uid_);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"mine.csv"});
  // A new file there cannot be made.
  EXPECT_EQ(AsNobody([&] { return RefusedWith(folder / "new.csv", "Permission denied"); }), 0);
}

TEST_F(OutputFileTest, LongFileNamesWork) {
  const fs::path out = dir_ / (std::string(246, 'r') + ".csv");  // 250 characters
  WriteResults(out, {"first"});
  WriteResults(out, {"second"});
  EXPECT_EQ(ReadBytes(out), "second\r\n");
  EXPECT_EQ(Entries(dir_).size(), 1u);
}

// Fault 5: while rows go in, the temporary file is private; the final mode comes at the end.
TEST_F(OutputFileTest, TemporaryFileIsPrivateAndTheTargetsModeIsSetAtTheEnd) {
  const fs::path out = dir_ / "results.csv";
  WriteText(out, "old");
  ::chmod(out.c_str(), 0644);
  OutputFile file(out);
  file.WriteLine("row");
  std::vector<std::string> names = Entries(dir_);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(std::regex_match(names[0],
                               std::regex(R"(\.results\.csv\.draveth-incomplete-[A-Za-z0-9]{6})")))
      << names[0];
  EXPECT_EQ(StatOf(dir_ / names[0]).st_mode & 07777, 0600u);
  file.Commit();
  EXPECT_EQ(StatOf(out).st_mode & 07777, 0644u);
  EXPECT_EQ(Entries(dir_), std::vector<std::string>{"results.csv"});
}

// Fault 6: what is not a regular file is written in place as a stream, as the lines come.
TEST_F(OutputFileTest, PipeIsWrittenAsAStream) {
  const fs::path pipe = dir_ / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadBytes(pipe); });
  {
    OutputFile file(pipe);
    EXPECT_TRUE(file.IsStream());
    file.WriteLine("header");
    file.WriteLine("row 1");
    file.FlushStream();
    EXPECT_EQ(file.LinesSent(), 2u);
    file.WriteLine("row 2");
    file.Commit();
    EXPECT_EQ(file.LinesSent(), 3u);
  }
  reader.join();
  EXPECT_EQ(received, "header\r\nrow 1\r\nrow 2\r\n");
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

// A name of standard output (here a link to /proc/self/fd/1, like /dev/stdout) writes to
// standard output, also when that is a regular file, which is then neither replaced nor cut.
TEST_F(OutputFileTest, NameOfStandardOutputWritesThere) {
  const fs::path captured = dir_ / "captured.txt";
  const fs::path link = dir_ / "stdout-link";
  fs::create_symlink("/proc/self/fd/1", link);
  WriteText(captured, "before\n");
  const ino_t inode = StatOf(captured).st_ino;
  EXPECT_EQ(InChild([&] {
              const int fd = ::open(captured.c_str(), O_WRONLY | O_APPEND);
              if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) return 3;
              OutputFile file(link);
              if (!file.IsStream()) return 4;
              file.WriteLine("rows");
              file.Commit();
              return 0;
            }),
            0);
  EXPECT_EQ(ReadBytes(captured), "before\nrows\r\n");
  EXPECT_EQ(StatOf(captured).st_ino, inode);
  EXPECT_TRUE(fs::is_symlink(link));
}

// Fault 7: a run killed while it writes leaves a file whose name says it is incomplete, and
// the next run into the same folder is not troubled by it.
TEST_F(OutputFileTest, KilledRunLeavesAnIncompleteFileThatTheNextRunIgnores) {
  const fs::path out = dir_ / "results.csv";
  WriteText(out, "earlier results");
  EXPECT_EQ(InChild([&] {
              OutputFile file(out);
              file.WriteLine("row");
              ::raise(SIGKILL);
              return 0;
            }),
            -1);
  EXPECT_EQ(ReadBytes(out), "earlier results");
  std::vector<std::string> names = Entries(dir_);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(
      std::regex_match(names[0], std::regex(R"(\.results\.csv\.draveth-incomplete-\w{6})")));
  WriteResults(out, {"new"});
  EXPECT_EQ(ReadBytes(out), "new\r\n");
  EXPECT_EQ(Entries(dir_), names);
}

TEST_F(OutputFileTest, FolderAndMissingFolderAreRefused) {
  EXPECT_EQ(RefusedWith(dir_.string(), "Is a directory"), 0);
  EXPECT_EQ(RefusedWith((dir_ / "no" / "such.csv").string(), "No such file or directory"), 0);
  EXPECT_TRUE(Entries(dir_).empty());
}

}  // namespace
}  // namespace draveth
