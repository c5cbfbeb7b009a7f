// The plain-data jobs the per-instruction-set code of the core's integer kernels receives
// from the host side: pointers into work areas the host owns, the settings, and the results.
// Part of the scoring core: standard library only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace draveth::lane_jobs {

// Shuffle kernel (one shuffled copy per lane).
inline constexpr int kMaxSpanBits = 4;  // sliding maxima double up to 16 <= W
// Rings of recent values: two per face and the doubling levels hold kShortRing values (more
// than W); the maxima over W hold a power of two above W + H.
inline constexpr int kShortRings = 2 + kMaxSpanBits;
inline constexpr std::uint32_t kShortRing = 32;
inline constexpr std::uint8_t kLaneNear = 1;    // a hairpin value too close to 6.0
inline constexpr std::uint8_t kLaneRedrew = 2;  // the bounded draw redrew in this lane
// Free-position entries below this fit in 16 bits.
inline constexpr std::uint32_t kShortSlotLength = 1u << 16;

struct LaneJob {
  const std::uint8_t* rows;
  std::uint32_t length;
  int strandWindow;
  int hairpinWindow;
  bool useCisa;
  // Four tables of kLogTableSize: end pair first and second column, inner pair first and
  // second, in 2^-24 units (ABLA: the end pair is the ABLA pair, the inner one unused).
  const std::int32_t* logs;
  std::int32_t nearUnits;
  const std::uint64_t* states;  // word-major: states[word * lanes + lane]
  // length * lanes free-position entries: 16-bit ones while their values fit, else 32-bit.
  std::uint16_t* shortSlots;
  std::uint32_t* slots;
  std::uint8_t* shuffled;   // length * lanes: residue rows of the copies
  std::uint32_t liveLanes;  // lanes 0 .. liveLanes - 1 hold copies that count
  std::uint32_t hairpins;   // hairpin values per copy
  std::uint32_t ringSize;   // values in the ring of maxima over W
  // (kShortRings * kShortRing + ringSize) * lanes: the latest running values
  std::uint32_t* rings;
  std::int64_t* sums;   // lanes: sum of the hairpin values above 6, in units
  std::uint8_t* flags;  // lanes: kLaneNear | kLaneRedrew
};

// Whole-numbered scorer (consecutive positions of one sequence per lane).
//
// Work area (int32, `stride` values each, stride > L + 2 lanes + W and a multiple of 16,
// starting at a 64-byte boundary, so that every array and vector is aligned): face logs of end A,
// end B, inner A, inner B per position, then the strand values, turned in place into the maxima of
// W consecutive ones. Values past the sequence's end are computed from padding and never
// reach a valid result: each valid result reads only valid positions.
struct SequenceJob {
  // The ResidueAlphabet letters; anything else sets `invalid`.
  const std::uint8_t* letters;
  std::uint32_t length;
  int strandWindow;
  int hairpinWindow;
  bool useCisa;
  const std::int32_t* logs;  // UnitLogs::letterUnits
  std::int32_t nearUnits;
  std::int32_t* work;  // 5 * stride values
  std::size_t stride;
  const std::int32_t* letterIsResidue;  // UnitLogs::letterIsResidue
  std::int64_t sum = 0;                 // out: sum of the hairpin values above 6, in units
  bool near = false;                    // out: a hairpin value within nearUnits of 6
  bool invalid = false;                 // out: a character outside ResidueAlphabet
};

}  // namespace draveth::lane_jobs
