#include "text/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>

#include "text/text_ops.hpp"

namespace draveth {

namespace {

std::string SystemReason(int error) {
  return std::strerror(error);
}

// Code points of Windows-1252 bytes 0x80..0x9F; the undefined ones map to themselves.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    const bool overlong =
        (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

std::string Cp1252ToUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80 && c < 0xA0) {
      AppendUtf8(out, kCp1252High[c - 0x80]);
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::string_view s, bool bigEndian) {
  std::string out;
  out.reserve(s.size());
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(s[i]);
    const auto b = static_cast<unsigned char>(s[i + 1]);
    return bigEndian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
  };
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < s.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        cp = 0xFFFD;
      }
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string ToUtf8(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    bytes.remove_prefix(3);
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
  }
  if (bytes.starts_with("\xFF\xFE")) return Utf16ToUtf8(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return Utf16ToUtf8(bytes.substr(2), true);
  return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

// Reads everything from an open descriptor; `name` for messages.
std::string ReadDescriptor(int fd, const std::string& name) {
  std::string data;
  std::array<char, 1 << 16> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n == 0) return data;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw TextFileError(name, SystemReason(errno), false);
    }
    data.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

std::string ReadAll(const std::string& path) {
  if (path == "-") return ReadDescriptor(STDIN_FILENO, "standard input");
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw TextFileError(path, SystemReason(errno), false);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw TextFileError(path, SystemReason(EISDIR), false);
  }
  try {
    std::string data = ReadDescriptor(fd, path);
    ::close(fd);
    return data;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

void WriteAllTo(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw TextFileError(path, SystemReason(errno), true);
    }
    if (n == 0) throw TextFileError(path, SystemReason(ENOSPC), true);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw TextFileError(path, SystemReason(errno), true);
  try {
    WriteAllTo(fd, bytes, path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) throw TextFileError(path, SystemReason(errno), true);
}

// A new file beside `path` that no one else has: created with O_EXCL and mode 0666, so the
// kernel applies the process's umask (reading the umask would mean changing it for a moment).
int CreateTemporaryBeside(const std::string& path, std::string& tmp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    tmp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Writes `bytes` to a temporary file and renames it over `path`. `keepMode`: the permissions
// of the file being replaced; absent for a new file, which gets 0666 less the umask.
void WriteReplacing(const std::string& path, std::string_view bytes,
                    std::optional<mode_t> keepMode) {
  std::string tmp;
  const int fd = CreateTemporaryBeside(path, tmp);
  if (fd < 0) throw TextFileError(path, SystemReason(errno), true);
  // Every failure closes the descriptor exactly once and leaves no temporary file behind.
  auto fail = [&](int error) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw TextFileError(path, SystemReason(error), true);
  };
  try {
    WriteAllTo(fd, bytes, path);
  } catch (const TextFileError&) {
    ::close(fd);
    ::unlink(tmp.c_str());
    throw;
  }
  if (keepMode && ::fchmod(fd, *keepMode) != 0) fail(errno);
  if (::fsync(fd) != 0 && errno != EINVAL) fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(tmp.c_str());
    throw TextFileError(path, SystemReason(error), true);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(tmp.c_str());
    throw TextFileError(path, SystemReason(error), true);
  }
}

}  // namespace

TextFileError::TextFileError(const std::string& path, const std::string& reason, bool writing)
    : std::runtime_error((writing ? "cannot write '" : "cannot read '") + path + "': " + reason),
      path_(path),
      reason_(reason) {}

std::vector<std::string> DecodeTextLines(std::string_view bytes) {
  const std::string text = ToUtf8(bytes);
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> ReadTextLines(const std::string& path) {
  const std::string bytes = ReadAll(path);
  // NUL never belongs in a text: outside UTF-16 it is most often UTF-16 saved without its
  // byte-order mark, which would otherwise put NUL characters into every result.
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (!utf16 && bytes.find('\0') != std::string::npos) {
    throw TextFileError(path == "-" ? "standard input" : path, kNulBytesReason, false);
  }
  std::vector<std::string> lines = DecodeTextLines(bytes);
  for (const std::string& line : lines) {
    if (line.find('\0') != std::string::npos) {
      throw TextFileError(path == "-" ? "standard input" : path, kNulCharacterReason, false);
    }
  }
  return lines;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  if (path == "-") {
    // Straight to the descriptor, after whatever the streams hold, so that a full disk or a
    // closed pipe is reported with its own reason.
    std::cout.flush();
    std::fflush(stdout);
    WriteAllTo(STDOUT_FILENO, bytes, "standard output");
    return;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw TextFileError(path, SystemReason(EISDIR), true);
    if (!S_ISREG(st.st_mode)) {
      WriteInPlace(path, bytes);
      return;
    }
    WriteReplacing(path, bytes, st.st_mode & 07777);
    return;
  }
  WriteReplacing(path, bytes, std::nullopt);
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& lines) {
  WriteFileBytes(path, JoinWithLineEnds(lines, "\r\n"));
}

}  // namespace draveth
