// Compiled once per instruction set through hwy/foreach_target.h; the part below HWY_ONCE
// picks one at run time.
#include "core/residue_filter.hpp"

#include <array>
#include <cstdint>

#include "core/residues.hpp"

#ifndef DRAVETH_CORE_RESIDUE_FILTER_TABLES_
#define DRAVETH_CORE_RESIDUE_FILTER_TABLES_
namespace draveth::residue_filter_detail {

// Every byte's fate: the residue it becomes (after upper-casing and substitution), or 0.
constexpr std::array<char, 256> kKept = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const int upper = c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    const char residue = SubstituteAmbiguousResidue(static_cast<char>(upper));
    table[static_cast<std::size_t>(c)] = ResidueIndex(residue) != 0 ? residue : '\0';
  }
  return table;
}();

// The same for the letters by their index 0..31 after upper-casing (c - 0x40): two halves of
// sixteen bytes for byte shuffles.
constexpr std::array<std::uint8_t, 32> kLetterFate = [] {
  std::array<std::uint8_t, 32> table{};
  for (int i = 0; i < 32; ++i) table[static_cast<std::size_t>(i)] = kKept[0x40 + i];
  return table;
}();

inline bool IsTitleMark(char before, char c) {
  return c == '_' && (static_cast<unsigned char>(before) | 0x20) == 'c';
}

// The scalar filter of in[from, n), the byte before `from` being in[from - 1].
inline ResidueFilterResult FilterTail(const char* in, std::size_t from, std::size_t n, char* out,
                                      ResidueFilterResult result) {
  for (std::size_t i = from; i < n; ++i) {
    if (i > 0 && IsTitleMark(in[i - 1], in[i])) result.titleMark = true;
    const char residue = kKept[static_cast<unsigned char>(in[i])];
    out[result.kept] = residue;
    result.kept += residue != '\0';
  }
  return result;
}

}  // namespace draveth::residue_filter_detail
#endif  // DRAVETH_CORE_RESIDUE_FILTER_TABLES_

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "core/residue_filter.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "core/byte_lookup-inl.hpp"

HWY_BEFORE_NAMESPACE();
namespace draveth {
namespace HWY_NAMESPACE {

namespace hn = hwy::HWY_NAMESPACE;

ResidueFilterResult FilterResidues(const char* in, std::size_t n, char* out) {
  using residue_filter_detail::FilterTail;
  using residue_filter_detail::kLetterFate;
  const hn::ScalableTag<std::uint8_t> d;
  const std::size_t lanes = hn::Lanes(d);
  ResidueFilterResult result;
#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR
  // Without vector registers the byte table is the faster way (and this Highway's emulated
  // byte shuffle does not give the table's bytes).
  (void)lanes;
  return FilterTail(in, 0, n, out, result);
#else
  // The first byte has no byte before it: the vectors load from one byte back.
  if (n == 0) return result;
  result = FilterTail(in, 0, 1, out, result);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(in);
  auto* kept = reinterpret_cast<std::uint8_t*>(out);
  const auto lowHalf = hn::LoadDup128(d, kLetterFate.data());
  const auto highHalf = hn::LoadDup128(d, kLetterFate.data() + 16);
  const auto lowerA = hn::Set(d, 'a');
  const auto caseSpan = hn::Set(d, 'z' - 'a');
  const auto caseBit = hn::Set(d, 0x20);
  const auto letterBase = hn::Set(d, 0x40);
  const auto letterSpan = hn::Set(d, 31);
  const auto fifteen = hn::Set(d, 15);
  const auto sixteen = hn::Set(d, 16);
  const auto underscore = hn::Set(d, '_');
  const auto lowerC = hn::Set(d, 'c');
  auto marks = hn::Zero(d);
  std::size_t i = 1;
  for (; i + lanes <= n; i += lanes) {
    const auto v = hn::LoadU(d, bytes + i);
    const auto before = hn::LoadU(d, bytes + i - 1);
    marks = hn::Or(marks, hn::VecFromMask(d, hn::And(hn::Eq(v, underscore),
                                                     hn::Eq(hn::Or(before, caseBit), lowerC))));
    // a..z lose their case bit; then 0x40..0x5F index the letter table, all else is dropped.
    // (Unsigned "at most" as a minimum that changes nothing.)
    const auto fromA = hn::Sub(v, lowerA);
    const auto isLower = hn::Eq(hn::Min(fromA, caseSpan), fromA);
    const auto upper = hn::IfThenElse(isLower, hn::Xor(v, caseBit), v);
    const auto index = hn::Sub(upper, letterBase);
    const auto low = hn::And(index, fifteen);
    const auto fate = hn::IfThenElse(hn::Eq(hn::And(index, sixteen), sixteen),
                                     LookupBytes(highHalf, low), LookupBytes(lowHalf, low));
    const auto residue = hn::IfThenElseZero(hn::Eq(hn::Min(index, letterSpan), index), fate);
    const auto keep = hn::Ne(residue, hn::Zero(d));
    // Sequence text is nearly all residues: a vector kept whole is stored as it is (without
    // VBMI2 a byte compress takes several 32-bit ones).
    if (hn::AllTrue(d, keep)) {
      hn::StoreU(residue, d, kept + result.kept);
      result.kept += lanes;
    } else {
#if HWY_TARGET == HWY_WASM
      // This Highway's byte compress on WebAssembly goes through memory a byte at a time
      // anyway (see byte_lookup-inl.hpp): the residues are moved down one by one.
      HWY_ALIGN std::uint8_t fates[hn::MaxLanes(d)];
      hn::Store(residue, d, fates);
      for (std::size_t k = 0; k < lanes; ++k) {
        kept[result.kept] = fates[k];
        result.kept += fates[k] != 0;
      }
#else
      result.kept += hn::CompressBlendedStore(residue, keep, d, kept + result.kept);
#endif
    }
  }
  if (!hn::AllTrue(d, hn::Eq(marks, hn::Zero(d)))) result.titleMark = true;
  return FilterTail(in, i, n, out, result);
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace draveth
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace draveth {

HWY_EXPORT(FilterResidues);

ResidueFilterResult FilterResidueBytes(const char* in, std::size_t n, char* out) {
  // DRAVETH_SIMD reaches the dispatch before the first filter (a bad value is refused at
  // every call); then each call costs one indirect call, as the kernels do.
  static const bool dispatchChosen = (ActiveSimdTarget(), true);
  (void)dispatchChosen;
  return HWY_DYNAMIC_DISPATCH(FilterResidues)(in, n, out);
}

}  // namespace draveth

#endif  // HWY_ONCE
