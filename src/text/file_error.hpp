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

// An input that cannot serve the request as it is: a part or an index that is missing,
// foreign, damaged, stale or out of order, a stream where a file is needed, plain gzip or
// UTF-16 text to be split. The command line's exit code 2, where an input it could not read
// (a TextFileError of another kind) is 1. what() names the file and says what to do.
class RefusedInputError : public TextFileError {
 public:
  RefusedInputError(const std::string& path, const std::string& reason)
      : TextFileError(path, reason, false) {}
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
