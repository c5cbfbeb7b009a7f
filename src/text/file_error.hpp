// The one error type of Draveth's file reading and writing. Standard library only.
#pragma once

#include <stdexcept>
#include <string>

namespace draveth {

// A file that could not be read or written. what() names the file and the reason, e.g.
// "cannot read 'in.fasta': No such file or directory".
class TextFileError : public std::runtime_error {
 public:
  TextFileError(const std::string& path, const std::string& reason, bool writing);
  const std::string& path() const noexcept { return path_; }
  const std::string& reason() const noexcept { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// Reading or writing stopped because the job was cancelled while it waited (for a writer or a
// reader of a pipe, for room in a pipe). Not a failure: nothing is reported.
class OperationCancelled : public std::runtime_error {
 public:
  OperationCancelled() : std::runtime_error("cancelled") {}
};

// The system's text for an errno value.
std::string SystemReason(int error);

}  // namespace draveth
