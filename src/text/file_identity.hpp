// Whether two names lead to one file, so that a command can refuse to write over one of its
// own inputs or to write two outputs into one file. Standard library and POSIX only, no Qt.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace draveth {

// What a name leads to: an existing regular file by its device and inode (links, hard and
// symbolic, lead to the same one), a name that does not exist yet by its folder's device and
// inode and its last component. "-" stands for standard input or output (`fd`), and counts
// when that is a regular file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string name;  // empty for an existing file; else the name within the folder
  bool operator==(const FileIdentity&) const = default;
};

// Nothing for a name that leads to no regular file that could be destroyed: a stream, a
// device, a folder, or a name whose folder cannot be looked at. `standardFd` is the descriptor
// "-" stands for (0 for an input, 1 for an output).
std::optional<FileIdentity> FileIdentityOf(const std::string& path, int standardFd);

}  // namespace draveth
