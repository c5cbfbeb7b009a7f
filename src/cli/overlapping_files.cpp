/*
 * Collects the identities of the inputs, then checks each output against them and against the
 * outputs before it, stopping at the first match.
 */
#include "cli/overlapping_files.hpp"

#include <unistd.h>

#include "text/file_identity.hpp"

namespace draveth::cli {

namespace {

struct Known {
  // Points into the caller's vectors, so an entry must not outlive the OverlapRefusal call.
  const NamedFile* file;
  FileIdentity identity;
};

std::string Shown(const NamedFile& file) {
  return "'" + (file.path == "-" ? std::string("-") : file.path) + "' (" + file.role + ")";
}

}  // namespace

std::optional<std::string> OverlapRefusal(const std::vector<NamedFile>& inputs,
                                          const std::vector<NamedFile>& outputs) {
  std::vector<Known> known;
  for (const NamedFile& input : inputs) {
    if (input.path.empty()) continue;  // not given
    // A file without an identity is not recorded, so it cannot cause a refusal.
    if (auto identity = FileIdentityOf(input.path, STDIN_FILENO)) {
      known.push_back({&input, std::move(*identity)});
    }
  }
  for (const NamedFile& output : outputs) {
    if (output.path.empty()) continue;
    auto identity = FileIdentityOf(output.path, STDOUT_FILENO);
    if (!identity) continue;
    for (const Known& other : known) {
      if (other.identity == *identity) {
        return Shown(output) + " is the same file as " + Shown(*other.file) +
               ": nothing was written";
      }
    }
    // Added only after the comparison, so an output never matches itself but later outputs are
    // checked against it.
    known.push_back({&output, std::move(*identity)});
  }
  return std::nullopt;
}

}  // namespace draveth::cli
