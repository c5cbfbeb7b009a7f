// A command must not write over one of its own inputs, nor write two of its outputs into one
// file: the run would destroy the input (a FASTA file turned into a CSV, a part merged into
// itself) or lose one of the outputs. Names are compared by the file they lead to
// (text/file_identity.hpp), so links count; streams and devices are not compared.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace draveth::cli {

struct NamedFile {
  std::string role;  // as the user gave it: "INPUT", "PART", "-o", "--plot", ...
  std::string path;  // empty: not given, not compared
};

// The refusal of the first output that is the same file as an input or as an earlier output,
// naming both: "'c.fa' (-o) is the same file as 'c.fa' (--input)". Nothing when they differ.
std::optional<std::string> OverlapRefusal(const std::vector<NamedFile>& inputs,
                                          const std::vector<NamedFile>& outputs);

}  // namespace draveth::cli
