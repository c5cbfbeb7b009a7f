// The batch scorer's residue filter as one vector pass: a..z upper-cased, the ambiguous
// letters substituted (B->D, J->M, O->K, U->C, Z->E), every byte outside ResidueAlphabet
// dropped, and on the way a look-out for "C_" (either case), the mark of an accession title.
// Scoring core: standard library and Highway, dispatched by ActiveSimdTarget.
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
// set gives the same result. Throws SimdChoiceError as ActiveSimdTarget does.
ResidueFilterResult FilterResidueBytes(const char* in, std::size_t n, char* out);
// The same on a chosen instruction set (SimdChoiceError when it was not built or cannot run).
ResidueFilterResult FilterResidueBytes(const char* in, std::size_t n, char* out, SimdTarget target);

}  // namespace draveth
