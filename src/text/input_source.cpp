#include "text/input_source.hpp"

#include <fcntl.h>
#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts_log.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "text/compressed_formats.hpp"
#include "text/file_error.hpp"
#include "text/gzip_inflate.hpp"
#include "text/output_file.hpp"

namespace draveth {

namespace {

// Why a part cannot start at text offset `start` of a plain or BGZF file.
std::string OffsetReason(std::uint64_t start) {
  return "cannot read from text offset " + std::to_string(start) + " (past the end?)";
}

// First bytes enough to tell BGZF from plain gzip: the gzip header up to its first extra
// subfield.
constexpr std::size_t kHeadBytes = 18;

// A gzip member whose header carries BGZF's "BC" extra subfield (FEXTRA set, subfield
// identifiers 'B' 'C' with a length of 2).
bool IsBgzfHead(std::string_view head) {
  return head.size() >= kHeadBytes && head.starts_with(kGzipMagic) &&
         (static_cast<unsigned char>(head[3]) & 0x04) != 0 &&
         head.substr(12, 4) == std::string_view("BC\x02\x00", 4);
}

bool IsPlainGzipHead(std::string_view head) {
  return head.starts_with(kGzipMagic) && !IsBgzfHead(head);
}

const std::string kGzipOffsetReason =
    "gzip data cannot be read from an offset; recompress it with bgzip";

}  // namespace

const char* InputFormatName(InputFormat format) {
  switch (format) {
    case InputFormat::kGzip:
      return "gzip";
    case InputFormat::kBgzf:
      return "BGZF";
    case InputFormat::kPlain:
      break;
  }
  return "plain text";
}

InputSource::InputSource(const std::string& path, int threads, ReadCancelled cancelled,
                         std::uint64_t start) {
  const bool standardInput = path == "-";
  name_ = standardInput ? "standard input" : path;
  // Opening a pipe by name waits for its writer: with a cancel, the open does not wait and the
  // relay below waits instead, asking for the cancel (it reads only once data or an end is
  // there, and takes "no data yet" as a reason to wait again).
  const int openFlags = O_RDONLY | O_CLOEXEC | (cancelled ? O_NONBLOCK : 0);
  fd_ = standardInput ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : ::open(path.c_str(), openFlags);
  if (fd_ < 0) throw TextFileError(name_, SystemReason(errno), false);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) Refuse(SystemReason(errno));
  if (S_ISDIR(st.st_mode)) Refuse(SystemReason(EISDIR));
  if (S_ISREG(st.st_mode)) size_ = static_cast<std::uint64_t>(st.st_size);
  if (size_ && (openFlags & O_NONBLOCK) != 0 && !standardInput) {
    (void)::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  }
  if (!size_ && cancelled) StartRelay(fd_, std::move(cancelled));
  if (size_ && OpenPlainFile(start)) return;

  // htslib reports its errors on standard error by itself; ours name the file instead.
  static const bool htslibQuiet = (hts_set_log_level(HTS_LOG_OFF), true);
  (void)htslibQuiet;
  hFILE* file = hdopen(fd_, "r");
  if (file == nullptr) Refuse(SystemReason(errno));
  std::array<char, kHeadBytes> head{};
  const ssize_t peeked = hpeek(file, head.data(), head.size());
  if (peeked < 0) {
    const int error = errno;
    hclose_abruptly(file);
    fd_ = -1;
    StopRelay();
    throw TextFileError(name_, SystemReason(error), false);
  }
  const std::string_view first(head.data(), static_cast<std::size_t>(peeked));
  if (const char* foreign = ForeignFormatOf(first)) {
    hclose_abruptly(file);
    fd_ = -1;
    StopRelay();
    throw TextFileError(name_, ForeignFormatReason(foreign), false);
  }
  if (IsPlainGzipHead(first)) {
    hfile_ = file;
    format_ = InputFormat::kGzip;
    if (start > 0) {
      hclose_abruptly(hfile_);
      hfile_ = nullptr;
      fd_ = -1;
      StopRelay();
      throw TextFileError(
          name_, size_ ? kGzipOffsetReason : "a stream cannot be read from an offset", false);
    }
    StartGzip();
    return;
  }
  bgzf_ = bgzf_hopen(file, "r");
  if (bgzf_ == nullptr) {
    hclose_abruptly(file);
    fd_ = -1;
    StopRelay();
    throw TextFileError(name_, "not a readable gzip stream", false);
  }
  switch (bgzf_compression(bgzf_)) {
    case 1:  // no_compression = 0, gzip = 1, bgzf = 2
      format_ = InputFormat::kGzip;
      if (start > 0) SeekTo(path, start);
      break;
    case 2:
      format_ = InputFormat::kBgzf;
      // Every BGZF file ends with an empty marker block; a file cut at a block boundary
      // would otherwise read as complete.
      if (size_ && bgzf_check_EOF(bgzf_) == 0) {
        (void)bgzf_close(bgzf_);
        bgzf_ = nullptr;
        fd_ = -1;
        throw TextFileError(name_, kBgzfTruncatedReason, false);
      }
      if (start > 0) SeekTo(path, start);
      if (threads > 1) (void)bgzf_mt(bgzf_, threads, 64);
      break;
    default:
      format_ = InputFormat::kPlain;
      if (start > 0) SeekTo(path, start);
  }
}

bool InputSource::OpenPlainFile(std::uint64_t start) {
  std::array<char, kHeadBytes> head{};
  ssize_t peeked = -1;
  do {
    peeked = ::pread(fd_, head.data(), head.size(), 0);
  } while (peeked < 0 && errno == EINTR);
  if (peeked < 0) Refuse(SystemReason(errno));
  const std::string_view first(head.data(), static_cast<std::size_t>(peeked));
  if (IsBgzfHead(first)) return false;  // htslib's reader
  if (const char* foreign = ForeignFormatOf(first)) Refuse(ForeignFormatReason(foreign));
  if (IsPlainGzipHead(first)) {
    format_ = InputFormat::kGzip;
    if (start > 0) Refuse(kGzipOffsetReason);
    StartGzip();
    return true;
  }
  format_ = InputFormat::kPlain;
  if (start > 0) {
    if (start > *size_ || ::lseek(fd_, static_cast<off_t>(start), SEEK_SET) < 0) {
      Refuse(OffsetReason(start));
    }
    storedRead_.store(start, std::memory_order_relaxed);
  }
  return true;
}

void InputSource::SeekTo(const std::string& path, std::uint64_t start) {
  auto fail = [this](const std::string& reason) {
    (void)bgzf_close(bgzf_);
    bgzf_ = nullptr;
    fd_ = -1;
    StopRelay();
    throw TextFileError(name_, reason, false);
  };
  if (!size_) fail("a stream cannot be read from an offset");
  if (format_ == InputFormat::kGzip) fail(kGzipOffsetReason);
  if (format_ == InputFormat::kBgzf && bgzf_index_load(bgzf_, path.c_str(), ".gzi") != 0) {
    fail("no readable BGZF index " + path + ".gzi (draveth index makes it)");
  }
  if (bgzf_useek(bgzf_, static_cast<off_t>(start), SEEK_SET) != 0) {
    fail(OffsetReason(start));
  }
  if (format_ == InputFormat::kPlain) storedRead_.store(start, std::memory_order_relaxed);
}

void InputSource::RecordBgzfIndex() {
  if (format_ != InputFormat::kBgzf || bgzf_index_build_init(bgzf_) != 0) {
    throw TextFileError(name_, "cannot index the BGZF blocks", false);
  }
}

std::string InputSource::BgzfIndexBytes() {
  if (bgzf_ == nullptr) throw TextFileError(name_, "cannot index the BGZF blocks", false);
  // htslib writes its index only to a named file: a private one, read back and removed.
  int error = 0;
  const auto [fd, temporary] =
      CreatePrivateFile(std::filesystem::temp_directory_path(), "draveth.gzi", error);
  if (fd < 0)
    throw TextFileError(name_, "cannot index the BGZF blocks: " + SystemReason(error), false);
  struct Removed {
    int fd;
    const std::string& name;
    ~Removed() {
      ::close(fd);
      (void)::unlink(name.c_str());
    }
  } removed{fd, temporary};
  if (bgzf_index_dump(bgzf_, temporary.c_str(), nullptr) != 0) {
    throw TextFileError(
        name_, "cannot index the BGZF blocks: " + SystemReason(errno != 0 ? errno : EIO), false);
  }
  std::string bytes;
  char block[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw TextFileError(name_, "cannot index the BGZF blocks: " + SystemReason(errno), false);
    if (n == 0) return bytes;
    bytes.append(block, static_cast<std::size_t>(n));
    at += n;
  }
}

InputSource::~InputSource() {
  gzip_.reset();
  if (bgzf_ != nullptr) {
    (void)bgzf_close(bgzf_);  // closes the descriptor too
  } else if (hfile_ != nullptr) {
    hclose_abruptly(hfile_);  // and this one too
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  StopRelay();
}

void InputSource::Refuse(const std::string& reason) {
  ::close(fd_);
  fd_ = -1;
  StopRelay();
  throw TextFileError(name_, reason, false);
}

void InputSource::StartRelay(int streamFd, ReadCancelled cancelled) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    Refuse(SystemReason(errno));
  }
  fd_ = ends[0];
  relay_ = std::thread([this, in = streamFd, out = ends[1], cancelled = std::move(cancelled)] {
    auto stopped = [&] {
      if (relayStop_.load()) return true;
      if (!cancelled()) return false;
      relayCancelled_.store(true);
      return true;
    };
    // Waits up to a tenth of a second for `events` on `fd`; false when stopped meanwhile.
    auto ready = [&](int fd, short events) {
      for (;;) {
        if (stopped()) return false;
        pollfd wanted{fd, events, 0};
        const int n = ::poll(&wanted, 1, 100);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;  // the read or send reports it
      }
    };
    std::array<char, 1 << 16> buffer{};
    while (ready(in, POLLIN)) {
      const ssize_t n = ::read(in, buffer.data(), buffer.size());
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        relayError_.store(errno);
        break;
      }
      ssize_t sent = 0;
      while (sent < n && ready(out, POLLOUT)) {
        const ssize_t m =
            ::send(out, buffer.data() + sent, static_cast<std::size_t>(n - sent), MSG_NOSIGNAL);
        if (m < 0 && errno != EINTR && errno != EAGAIN) break;  // the reader has gone
        if (m > 0) sent += m;
      }
      if (sent < n) break;
    }
    ::close(out);  // the reader sees the end of the input
    ::close(in);
  });
}

void InputSource::StopRelay() {
  if (!relay_.joinable()) return;
  relayStop_.store(true);
  relay_.join();
}

std::size_t InputSource::ReadPlainFile(char* buffer, std::size_t capacity) {
  ssize_t n = -1;
  do {
    n = ::read(fd_, buffer, capacity);
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw TextFileError(name_, SystemReason(errno), false);
  storedRead_.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
  return static_cast<std::size_t>(n);
}

void InputSource::StartGzip() {
  gzip_ = std::make_unique<GzipInflate>([this](unsigned char* buffer, std::size_t capacity) {
    if (hfile_ == nullptr) return ReadPlainFile(reinterpret_cast<char*>(buffer), capacity);
    const ssize_t n = hread(hfile_, buffer, capacity);
    if (n < 0) throw TextFileError(name_, SystemReason(errno), false);
    if (n == 0 && relayError_.load() != 0) {
      throw TextFileError(name_, SystemReason(relayError_.load()), false);
    }
    storedRead_.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
    return static_cast<std::size_t>(n);
  });
}

std::size_t InputSource::ReadGzip(char* buffer, std::size_t capacity) {
  try {
    return gzip_->Read(buffer, capacity);
  } catch (const GzipDataError& error) {
    // A cancel cuts the stream anywhere: that is the end of the input, as for plain text.
    if (relayCancelled_.load()) return 0;
    throw TextFileError(name_, error.what(), false);
  }
}

std::size_t InputSource::Read(char* buffer, std::size_t capacity) {
  if (gzip_) return ReadGzip(buffer, capacity);
  if (bgzf_ == nullptr) return ReadPlainFile(buffer, capacity);
  const ssize_t n = bgzf_read(bgzf_, buffer, capacity);
  if (n == 0 && relayError_.load() != 0) {
    throw TextFileError(name_, SystemReason(relayError_.load()), false);
  }
  // Decompressing on threads, a failure may show only as an early end with an error code.
  if (n < 0 || (n == 0 && bgzf_->errcode != 0)) {
    if (format_ == InputFormat::kPlain) throw TextFileError(name_, SystemReason(errno), false);
    throw TextFileError(
        name_, std::string("corrupt or truncated ") + InputFormatName(format_) + " data", false);
  }
  if (format_ == InputFormat::kPlain) {
    storedRead_.fetch_add(static_cast<std::uint64_t>(n), std::memory_order_relaxed);
  } else {
    // The descriptor's position: compressed bytes taken in so far (a little ahead).
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at >= 0) storedRead_.store(static_cast<std::uint64_t>(at), std::memory_order_relaxed);
  }
  return static_cast<std::size_t>(n);
}

}  // namespace draveth
