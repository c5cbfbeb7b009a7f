// The vector residue filter against a byte-at-a-time reading of its rules, on every
// instruction set this machine runs: every byte value, title marks at and across vector
// edges, texts of every length around the vector widths, and filtering in place.
#include "core/residue_filter.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/residues.hpp"

namespace draveth {
namespace {

struct Filtered {
  std::string residues;
  bool titleMark = false;
};

// The rules one byte at a time: upper-case a..z, substitute, keep alphabet members; a "_"
// after "C" or "c" (not at the first byte) is a title mark.
Filtered Reference(const std::string& text) {
  Filtered result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    c = SubstituteAmbiguousResidue(c);
    if (ResidueIndex(c) != 0) result.residues.push_back(c);
    if (i > 0 && text[i] == '_' && (text[i - 1] == 'C' || text[i - 1] == 'c')) {
      result.titleMark = true;
    }
  }
  return result;
}

Filtered Run(const std::string& text) {
  std::string out(text.size(), '\0');
  const ResidueFilterResult result = FilterResidueBytes(text.data(), text.size(), out.data());
  out.resize(result.kept);
  return {out, result.titleMark};
}

void ExpectLikeReference(const std::string& text) {
  const Filtered expected = Reference(text);
  for (SimdTarget target : AvailableSimdTargets()) {
    const ScopedSimdTarget dispatched(target);
    SCOPED_TRACE(std::string(SimdTargetName(target)) + ", " + std::to_string(text.size()) +
                 " bytes");
    const Filtered got = Run(text);
    EXPECT_EQ(got.residues, expected.residues);
    EXPECT_EQ(got.titleMark, expected.titleMark);
    // In place: the same residues; a mark is never missed.
    std::string inPlace = text;
    const ResidueFilterResult result =
        FilterResidueBytes(inPlace.data(), inPlace.size(), inPlace.data());
    EXPECT_EQ(inPlace.substr(0, result.kept), expected.residues);
    if (expected.titleMark) {
      EXPECT_TRUE(result.titleMark);
    }
  }
}

TEST(ResidueFilter, EveryByteValueAtEveryOffset) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  for (std::size_t shift = 0; shift < 70; ++shift)
    ExpectLikeReference(std::string(shift, 'x') + all);
}

TEST(ResidueFilter, TitleMarksAtAndAcrossVectorEdges) {
  // A "C_" or "c_" whose two bytes straddle every position up to past a 64-byte vector; a "_"
  // first, or after other letters, is none.
  for (std::size_t at = 0; at < 140; ++at) {
    for (const char* mark : {"C_", "c_", "N_", "_", "U_"}) {
      std::string text(150, 'a');
      text.replace(at, std::string(mark).size(), mark);
      ExpectLikeReference(text);
    }
  }
  ExpectLikeReference("_C");
  ExpectLikeReference("C");
}

TEST(ResidueFilter, RandomTextsOfEveryLengthAroundTheVectorWidths) {
  std::mt19937 random(25);
  const std::string pieces = "ACDEFGHIKLMNPQRSTVWYXacdefghiklmnpqrstvwyxBJOUZbjouz*- \r\n0_>|[]";
  for (std::size_t length = 0; length <= 300; ++length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
      text.push_back(random() % 8 == 0 ? static_cast<char>(random() % 256)
                                       : pieces[random() % pieces.size()]);
    }
    ExpectLikeReference(text);
  }
}

}  // namespace
}  // namespace draveth
