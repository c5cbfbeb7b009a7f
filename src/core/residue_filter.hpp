// The batch scorer's residue filter as one vector pass: a..z upper-cased, the ambiguous
// letters substituted (B->D, J->M, O->K, U->C, Z->E), every byte outside ResidueAlphabet
// dropped, and on the way a look-out for "C_" (either case), the mark of an accession title.
// Scoring core: standard library and Highway, run on the instruction set Highway's dispatch
// picks (see simd_target.hpp; ScopedSimdTarget picks one for tests).
#pragma once

#include <cstddef>

#include "core/simd_target.hpp"

namespace draveth {

struct ResidueFilterResult {
  std::size_t kept = 0;  // residues written to `out`
  // A "_" at index 1 or later whose preceding byte is "C" or "c".
  bool titleMark = false;
};

// Filters the `n` bytes at `in` into `out` (room for `n` bytes; `out` may equal `in`, and then
// `titleMark` may also be set for a "U" or "u" before a "_", never missed). Every instruction
// set gives the same result. Throws SimdChoiceError for a bad DRAVETH_SIMD.
ResidueFilterResult FilterResidueBytes(const char* in, std::size_t n, char* out);

}  // namespace draveth
