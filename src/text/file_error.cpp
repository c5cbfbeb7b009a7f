/*
 * Builds the message of file errors, where `writing` changes only the verb, and turns errno values
 * into text.
 */
#include "text/file_error.hpp"

#include <cstring>

namespace draveth {

TextFileError::TextFileError(const std::string& path, const std::string& reason, bool writing)
    : std::runtime_error((writing ? "cannot write '" : "cannot read '") + path + "': " + reason),
      path_(path),
      reason_(reason) {}

std::string SystemReason(int error) {
  return std::strerror(error);
}

}  // namespace draveth
