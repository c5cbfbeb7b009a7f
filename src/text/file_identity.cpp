#include "text/file_identity.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "text/output_file.hpp"

namespace draveth {

namespace {

std::optional<FileIdentity> RegularFile(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, {}};
}

}  // namespace

std::optional<FileIdentity> FileIdentityOf(const std::string& path, int standardFd) {
  struct stat st {};
  if (path == "-") return ::fstat(standardFd, &st) == 0 ? RegularFile(st) : std::nullopt;
  if (::stat(path.c_str(), &st) == 0) return RegularFile(st);
  if (errno != ENOENT) return std::nullopt;
  // Not there yet: it will be the name in the folder that its links end in.
  const std::filesystem::path target = FollowLinks(path);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FileIdentity{st.st_dev, st.st_ino, target.filename().string()};
}

}  // namespace draveth
