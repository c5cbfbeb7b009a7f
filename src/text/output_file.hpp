// An output file (results, merged parts, indexes, score lists, pictures) written as its lines
// are produced and put in place only once it is complete. Standard library only, no Qt.
//
// A regular file (or a name that does not exist yet) is written into a private temporary
// file (mode 0600) beside it, named ".<name>.draveth-incomplete-XXXXXX" so that a run that
// is killed leaves nothing that looks like results. Commit() is the point of no return:
// before it the target is untouched (destroying the object removes the temporary file);
// Commit() makes the results the target's contents, keeping what the user owns:
//  - a symbolic link keeps pointing at its target, whose file is replaced;
//  - the owner, group and mode of the file being replaced are kept (a new file gets 0666
//    less the umask), set on the temporary file before it is renamed;
//  - a file with several hard links, a file in a folder the user may not write into, and a
//    file whose owner or group cannot be given to a new file are written in place, from the
//    complete temporary file (space is reserved first, so a full disk leaves them intact);
//  - an existing file the user may not write is refused before anything is written.
// A target that exists and is not a regular file (a terminal, a pipe, /dev/null, a device)
// is written in place as a stream, as lines arrive; "-" and any name of the file that is
// standard output (/dev/stdout, /proc/self/fd/1) write to standard output. Every write and
// the final close are checked; a short write (a full disk) is an error. A pipe whose reader
// has gone (`| head`) is the exception: the write raises SIGPIPE, which ends the program
// quietly as Unix tools end (the shell reports 141); only a program that ignores SIGPIPE sees
// EPIPE, and then as an error naming the file.
//
// Text: every line is followed by CR LF, the bytes are written as given (UTF-8).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace draveth {

class OutputFile {
 public:
  // Asked now and then while writing waits (see below): true gives up. Any thread.
  using Cancelled = std::function<bool()>;

  // Prepares `path`. Throws TextFileError (writing) naming `path` and the reason: a folder,
  // a missing folder, a file or folder the user may not write.
  // With `cancelled`, waits of a stream target are taken in short steps that ask it: the open
  // of a pipe that has no reader yet, and a write into a full pipe. When it returns true,
  // OperationCancelled is thrown (from the constructor, WriteLine, Write, FlushStream).
  explicit OutputFile(const std::string& path, Cancelled cancelled = {});
  // Without Commit(): the temporary file is removed and the target is untouched.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // `line` followed by CR LF. Throws TextFileError.
  void WriteLine(std::string_view line);
  // Bytes as they are. Throws TextFileError.
  void Write(std::string_view bytes);
  // Hands buffered lines of a stream target to the system now (a file waits for Commit).
  void FlushStream();
  // Completes the file short of putting it in place: writes out what is buffered and, for a
  // temporary file, gives it its mode and owner, syncs and closes it, so that every late write
  // error (a full disk at the close) shows here, while the target is still unchanged. A stream
  // is written out and closed. Throws TextFileError. Several outputs that go together are all
  // finished before any is committed.
  void Finish();
  // The point of no return (see above); finishes first if that has not been done. Throws
  // TextFileError; when it throws before the rename or the in-place write begins, the target
  // is unchanged.
  void Commit();

  // True when the target is written as a stream (lines reach it before Commit()).
  bool IsStream() const noexcept { return stream_; }
  // Lines handed to a stream target so far (always 0 for a file before Commit()).
  std::uint64_t LinesSent() const noexcept { return linesSent_; }
  // The name in messages: the path as given, or "standard output" for "-".
  const std::string& path() const noexcept { return path_; }

 private:
  void OpenStream(int fd, bool ownsFd);
  int OpenNamedStream(const std::string& path);
  void WaitUntilWritable(int fd);
  void OpenReplacing(const std::string& target);
  // 0, or the errno of the failure.
  int CreateTemporary(const std::filesystem::path& folder, const std::string& base);
  void Flush();
  void WriteAll(int fd, std::string_view bytes);
  void PrepareRename();
  void RenameIntoPlace();
  void WriteInPlace();
  [[noreturn]] void Fail(int error);

  Cancelled cancelled_;
  std::string path_;    // as the user named it, for messages
  std::string target_;  // the file that gets replaced (links resolved)
  bool stream_ = false;
  int fd_ = -1;  // where lines go: the stream or the temporary file
  bool ownsFd_ = false;
  int targetFd_ = -1;  // an existing regular target, opened for writing in place
  bool exists_ = false;
  bool inPlace_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  mode_t mode_ = 0;
  std::string temporary_;  // named temporary file; empty when anonymous or none
  std::string buffer_;
  std::uint64_t linesBuffered_ = 0;
  std::uint64_t linesSent_ = 0;
  bool finished_ = false;
  bool committed_ = false;
};

// A new empty file of mode 0600 in `folder`, named ".<base>.draveth-incomplete-XXXXXX" (the
// start of `base` when it is long) so that a run that is killed leaves nothing that looks like
// results: its descriptor (close-on-exec) and name, or -1 with `error` set to the errno.
std::pair<int, std::string> CreatePrivateFile(const std::filesystem::path& folder,
                                              const std::string& base, int& error);

// The file `path` names once its symbolic links are followed (a dangling link: the file it
// would create). Folders along the way are taken as they are.
std::string FollowLinks(const std::string& path);

}  // namespace draveth
