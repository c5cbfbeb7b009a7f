#include "text/output_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "text/file_error.hpp"

namespace draveth {

namespace {

constexpr std::size_t kFileFlushBytes = std::size_t{1} << 20;
constexpr std::size_t kStreamFlushBytes = std::size_t{64} << 10;
// Enough of the target's name for the temporary name to say whose it is, and short enough
// that the temporary name stays within the usual 255-byte limit for any target name.
constexpr std::size_t kNameStemBytes = 100;
constexpr std::string_view kTemporaryTag = ".draveth-incomplete-";
// Waits for a pipe's other end are taken in steps of this length, asking for a cancel between.
constexpr int kWaitStepMilliseconds = 100;

// The process's umask, read without changing it (changing it would race with other threads).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Umask:"))
      return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  return 022;
}

// The first bytes of a file name, not cut inside a UTF-8 character.
std::string NameStem(const std::string& name) {
  if (name.size() <= kNameStemBytes) return name;
  std::size_t cut = kNameStemBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

bool FolderRefused(int error) {
  return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

std::pair<int, std::string> CreatePrivateFile(const std::filesystem::path& folder,
                                              const std::string& base, int& error) {
  std::string name =
      (folder / ("." + NameStem(base) + std::string(kTemporaryTag) + "XXXXXX")).string();
  // Private while it fills: other users see the results only once they are in place.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return {-1, {}};
  }
  return {fd, name};
}

std::string FollowLinks(const std::string& path) {
  std::filesystem::path current(path);
  std::error_code error;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(current, error); ++hops) {
    const std::filesystem::path link = std::filesystem::read_symlink(current, error);
    if (error) break;
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return current.string();
}

OutputFile::OutputFile(const std::string& path, Cancelled cancelled)
    : cancelled_(std::move(cancelled)), path_(path) {
  if (path == "-") {
    path_ = "standard output";
    OpenStream(STDOUT_FILENO, false);
    return;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw TextFileError(path_, SystemReason(EISDIR), true);
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino) {
      OpenStream(STDOUT_FILENO, false);
      return;
    }
    if (!S_ISREG(st.st_mode)) {
      OpenStream(OpenNamedStream(path), true);
      return;
    }
  } else if (errno != ENOENT) {
    throw TextFileError(path_, SystemReason(errno), true);
  }
  try {
    OpenReplacing(FollowLinks(path));
  } catch (...) {
    if (targetFd_ >= 0) ::close(targetFd_);
    targetFd_ = -1;
    throw;
  }
}

OutputFile::~OutputFile() {
  if (ownsFd_ && fd_ >= 0) ::close(fd_);
  if (targetFd_ >= 0) ::close(targetFd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::OpenStream(int fd, bool ownsFd) {
  stream_ = true;
  fd_ = fd;
  ownsFd_ = ownsFd;
}

int OutputFile::OpenNamedStream(const std::string& path) {
  if (!cancelled_) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) throw TextFileError(path_, SystemReason(errno), true);
    return fd;
  }
  // Opening a pipe for writing waits for a reader: without waiting, the open fails with ENXIO
  // until one comes, so it is tried again every tenth of a second while no cancel came.
  for (;;) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
      (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (errno != ENXIO && errno != EINTR) throw TextFileError(path_, SystemReason(errno), true);
    if (cancelled_()) throw OperationCancelled();
    (void)::poll(nullptr, 0, kWaitStepMilliseconds);
  }
}

void OutputFile::WaitUntilWritable(int fd) {
  for (;;) {
    if (cancelled_()) throw OperationCancelled();
    pollfd wanted{fd, POLLOUT, 0};
    const int n = ::poll(&wanted, 1, kWaitStepMilliseconds);
    if (n > 0 || (n < 0 && errno != EINTR)) return;  // the write reports any error
  }
}

void OutputFile::OpenReplacing(const std::string& target) {
  target_ = target;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    // Opening for writing is the real test of "may write" (modes, owner, ACLs, read-only
    // mounts); the descriptor also serves to write in place later.
    targetFd_ = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (targetFd_ < 0) throw TextFileError(path_, SystemReason(errno), true);
    if (::fstat(targetFd_, &st) != 0) throw TextFileError(path_, SystemReason(errno), true);
    exists_ = true;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
    mode_ = st.st_mode & 07777;
    inPlace_ = st.st_nlink > 1;  // a rename would split the hard links
  } else if (errno != ENOENT) {
    throw TextFileError(path_, SystemReason(errno), true);
  }
  const std::filesystem::path name(target);
  const std::filesystem::path folder = name.has_parent_path() ? name.parent_path() : ".";
  const int error = CreateTemporary(folder, name.filename().string());
  if (error == 0) return;
  if (!exists_ || !FolderRefused(error)) Fail(error);
  // A writable file in a folder the user may not write into: the lines wait in an anonymous
  // file elsewhere and are written in place when complete.
  const std::string elsewhere = std::filesystem::temp_directory_path().string();
  fd_ = ::open(elsewhere.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    if (const int failed = CreateTemporary(elsewhere, "draveth"); failed != 0) Fail(failed);
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  ownsFd_ = true;
  inPlace_ = true;
}

int OutputFile::CreateTemporary(const std::filesystem::path& folder, const std::string& base) {
  int error = 0;
  std::tie(fd_, temporary_) = CreatePrivateFile(folder, base, error);
  if (fd_ < 0) return error;
  ownsFd_ = true;
  return 0;
}

void OutputFile::WriteLine(std::string_view line) {
  buffer_.append(line);
  buffer_.append("\r\n");
  ++linesBuffered_;
  if (buffer_.size() >= (stream_ ? kStreamFlushBytes : kFileFlushBytes)) Flush();
}

void OutputFile::Write(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= (stream_ ? kStreamFlushBytes : kFileFlushBytes)) Flush();
}

void OutputFile::FlushStream() {
  if (stream_) Flush();
}

void OutputFile::Flush() {
  WriteAll(fd_, buffer_);
  buffer_.clear();
  if (stream_) linesSent_ += linesBuffered_;
  linesBuffered_ = 0;
}

void OutputFile::WriteAll(int fd, std::string_view bytes) {
  // A stream with a cancel is written in pieces that fit into a pipe that has room, each once
  // the stream takes data, so that no write waits for a reader that has stopped reading.
  const bool watched = stream_ && cancelled_;
  while (!bytes.empty()) {
    if (watched) WaitUntilWritable(fd);
    const std::size_t size = watched ? std::min<std::size_t>(bytes.size(), PIPE_BUF) : bytes.size();
    const ssize_t n = ::write(fd, bytes.data(), size);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) Fail(ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void OutputFile::Fail(int error) {
  throw TextFileError(path_, SystemReason(error), true);
}

void OutputFile::Finish() {
  if (finished_) return;
  Flush();
  if (stream_) {
    if (ownsFd_) {
      const int fd = fd_;
      fd_ = -1;
      if (::close(fd) != 0) Fail(errno);
    }
  } else if (!inPlace_) {
    PrepareRename();
  }
  finished_ = true;
}

void OutputFile::Commit() {
  Finish();
  if (!stream_) {
    if (inPlace_) {
      WriteInPlace();
    } else {
      RenameIntoPlace();
    }
  }
  committed_ = true;
}

void OutputFile::PrepareRename() {
  mode_t mode = 0;
  if (exists_) {
    if ((uid_ != ::geteuid() || gid_ != ::getegid()) && ::fchown(fd_, uid_, gid_) != 0) {
      // The new file cannot have the old one's owner or group: keep the old file instead.
      inPlace_ = true;
      return;
    }
    mode = mode_;
  } else {
    mode = 0666 & ~CurrentUmask();
  }
  if (::fchmod(fd_, mode) != 0) Fail(errno);
  if (::fsync(fd_) != 0 && errno != EINVAL) Fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(errno);
}

void OutputFile::RenameIntoPlace() {
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  temporary_.clear();
}

void OutputFile::WriteInPlace() {
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  if (size < 0) Fail(errno);
  // Reserve the room first, so that a full disk fails before the old contents change.
  if (::fallocate(targetFd_, 0, 0, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS &&
      errno != EINVAL) {
    Fail(errno);
  }
  if (::lseek(targetFd_, 0, SEEK_SET) != 0) Fail(errno);
  std::string block(std::size_t{1} << 20, '\0');
  for (off_t at = 0; at < size;) {
    const ssize_t n = ::pread(fd_, block.data(), block.size(), at);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) Fail(EIO);
    WriteAll(targetFd_, std::string_view(block.data(), static_cast<std::size_t>(n)));
    at += n;
  }
  if (::ftruncate(targetFd_, size) != 0) Fail(errno);
  if (::fsync(targetFd_) != 0 && errno != EINVAL) Fail(errno);
  const int fd = targetFd_;
  targetFd_ = -1;
  if (::close(fd) != 0) Fail(errno);
}

}  // namespace draveth
