// Sequences with known scores, shared by the tests. Header only; for tests.
#pragma once

#include <string>

namespace draveth::test_files {

// Four repeats of YVYVYVYVYVGGGGG, then 40 X: the 100-residue worked example, whole-numbered
// barrel score 95 with the CISA columns and 105 with ABLA (W 10, H 5).
inline std::string Example100() {
  std::string s;
  for (int i = 0; i < 4; ++i) s += "YVYVYVYVYVGGGGG";
  return s + std::string(40, 'X');
}

}  // namespace draveth::test_files
