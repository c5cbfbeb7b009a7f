// Exactness of the integer scorers. A log value l (the double the double scorer uses) is held
// as round(l * 2^24), off by at most 2^-25. With u = 2^-53, lambda = the largest |l| of the
// table and L residues:
//  - the double scorer's prefix sums of L terms are each off by at most
//      E = u * lambda * L (L + 1) / 2   (a rounding of at most u |partial sum| per addition;
//    taken 1 % larger for the second-order terms);
//  - a strand value refers to at most six prefix sums and takes at most five more roundings
//    of values below 256, so the double strand value is off from the exact sum of its W logs
//    by at most 6 E + 5 * 256 u, and the integer one by at most W * 2^-25: the two differ by
//      ds = W * 2^-25 + 6 E + 8 * 256 u;
//  - a maximum of values each moved by at most ds moves by at most ds, so a hairpin value
//    (two maxima and one rounded addition) differs by at most dh = 2 ds + 256 u;
//  - where |integer hairpin - 6| > dh, both sides agree on "above 6". Otherwise the sequence
//    is rescored in double. Beyond that the double scorer adds n hairpin values below 128 in
//    order: its sum is off from the exact integer sum by at most
//      dS = n dh + u * 128 n (n + 1) / 2,
//    and both divide by the same ln L in extended precision, so the scores differ by at most
//    dS / ln L plus a few extended roundings (relative 2^-64 each).
//  - Whole-numbered scores: where rounding score - g and score + g (g twice that difference)
//    give the same whole number, the double scorer's rounding gives it too; otherwise the
//    sequence is rescored in double.
// The bounds are taken twice as large again before use, so a slip in this reasoning by a
// factor below two still cannot change a result.
//
// Integer ranges: |l| <= ln 100 < 4.61, so a window of W <= 27 residues sums to less than
// 2^31 units in magnitude. Strand values are clamped below at -60 (a hairpin holding one is
// below -60 + 27 * 1.73 < 6, so it counts neither way), which keeps hairpin values and their
// distance to 6 in 32 bits.
#include "core/integer_logs.hpp"

#include <algorithm>
#include <cmath>

#include "core/residues.hpp"
#include "core/rounding.hpp"

namespace draveth {

namespace {

UnitLogs MakeUnitLogs(bool useCisa) {
  const PropensityColumn columns[4] = {
      useCisa ? PropensityColumn::CisaEndFirst : PropensityColumn::AblaFirst,
      useCisa ? PropensityColumn::CisaEndSecond : PropensityColumn::AblaSecond,
      PropensityColumn::CisaInnerFirst, PropensityColumn::CisaInnerSecond};
  UnitLogs logs;
  for (int table = 0; table < 4; ++table) {
    for (int row = 0; row < kResidueCount; ++row) {
      const double log = std::log(PropensityTable[row][static_cast<int>(columns[table])]);
      const auto units = static_cast<std::int32_t>(std::llround(std::ldexp(log, kLogUnitBits)));
      const int letter = ResidueAlphabet[static_cast<std::size_t>(row)] - 'A';
      logs.units[table * kLogTableSize + row] = units;
      logs.letterUnits[table * kLogTableSize + letter] = units;
      logs.letterIsResidue[letter] = 1;
      logs.largest = std::max(logs.largest, static_cast<long double>(std::fabs(log)));
    }
  }
  return logs;
}

}  // namespace

const UnitLogs& UnitLogsFor(bool useCisa) {
  static const UnitLogs abla = MakeUnitLogs(false);
  static const UnitLogs cisa = MakeUnitLogs(true);
  return useCisa ? cisa : abla;
}

IntegerBounds IntegerBoundsFor(const ScoringSettings& settings, std::size_t length) {
  const long double u = std::ldexp(1.0L, -53);
  const long double unit = std::ldexp(1.0L, -kLogUnitBits);
  const long double lambda = UnitLogsFor(settings.useCisa).largest;
  const auto l = static_cast<long double>(length);
  const long double prefix = 1.01L * u * lambda * l * (l + 1) / 2;
  const long double strand = settings.strandWindow * unit / 2 + 6 * prefix + 8 * 256 * u;
  const long double hairpin = 2 * strand + 256 * u;
  const auto n = static_cast<long double>(
      std::max<std::int64_t>(HairpinCount(static_cast<std::int64_t>(length), settings.strandWindow,
                                          settings.hairpinWindow),
                             0));
  const long double sum = n * hairpin + 1.01L * u * 128 * n * (n + 1) / 2;
  const long double logLength = std::log(l);
  const long double largestScore = 128 * n / logLength;
  const long double factor = 2;
  const long double nearUnits = std::ceil(factor * hairpin / unit);
  return {static_cast<std::int32_t>(std::min(nearUnits, 1.0e9L)),
          factor * (sum / logLength + std::ldexp(largestScore + 1, -60))};
}

bool IntegerLanesTake(const ScoringSettings& settings, std::size_t length) noexcept {
  const int w = settings.strandWindow;
  const int h = settings.hairpinWindow;
  return w >= kMinIntegerWindow && w <= kLargestIntegerWindow && h >= -w &&
         HairpinCount(static_cast<std::int64_t>(length), w, h) >= 0;
}

LengthTerms LengthTermsFor(std::size_t length) {
  const long double logLength = std::log(static_cast<long double>(length));
  return {logLength, static_cast<double>(std::ldexp(1.0L, -kLogUnitBits) / logLength)};
}

IntegerDecision DecideIntegerScore(std::int64_t sumUnits, bool nearThreshold, bool roundToWhole,
                                   const LengthTerms& terms, const IntegerBounds& bounds) noexcept {
  if (nearThreshold) return {IntegerVerdict::NearThreshold};
  if (roundToWhole && sumUnits == 0 && bounds.scoreError < 0.5L) {
    // No hairpin value above 6 (many records): the score is 0 exactly, and every score within
    // the bound rounds to +0, as DecidedWholeScore would find in extended precision.
    return {IntegerVerdict::Decided, 0.0L};
  }
  if (roundToWhole) {
    if (const auto whole = QuickWholeScore(sumUnits, terms.scorePerUnit, bounds.scoreError)) {
      return {IntegerVerdict::Decided, *whole};
    }
  }
  const long double score =
      static_cast<long double>(sumUnits) * std::ldexp(1.0L, -kLogUnitBits) / terms.logLength;
  if (!roundToWhole) return {IntegerVerdict::Decided, score};
  if (const auto whole = DecidedWholeScore(score, bounds.scoreError)) {
    return {IntegerVerdict::Decided, *whole};
  }
  return {IntegerVerdict::NearRounding};
}

std::optional<long double> DecidedWholeScore(long double score, long double error) noexcept {
  const long double low = score - error;
  const long double high = score + error;
  // Most scores lie well inside (n - 1/2, n + 1/2): decided by one truncation instead of a
  // rounding of each end. low - floor(low) is exact.
  if (low >= 0 && high < 0x1p62L) {
    const auto floor = static_cast<long double>(static_cast<std::int64_t>(low));
    if (low - floor < 0.5L && high < floor + 0.5L) return floor;
    if (low - floor > 0.5L && high < floor + 1.5L) return floor + 1;
  }
  const long double rounded = RoundHalfEven(low);
  if (rounded != RoundHalfEven(high)) return std::nullopt;
  return rounded;
}

std::optional<long double> QuickWholeScore(std::int64_t sumUnits, double scorePerUnit,
                                           long double error) noexcept {
  // sumUnits is exact in a double; scorePerUnit is within 2^-53 (relative) of 2^-24 / ln L and
  // the product adds one rounding, so the score is within |score| 2^-51 of the extended one.
  // 2^-46 covers that and the roundings of the sums and comparisons below many times over.
  const double score = static_cast<double>(sumUnits) * scorePerUnit;
  const double margin = static_cast<double>(error) * (1 + 0x1p-40) + std::fabs(score) * 0x1p-46;
  const double low = score - margin;
  const double high = score + margin;
  if (!(low >= 0 && high < 0x1p40)) return std::nullopt;
  const double floor = std::floor(low);
  if (low - floor < 0.5 && high < floor + 0.5) return floor;
  if (low - floor > 0.5 && high < floor + 1.5) return floor + 1;
  return std::nullopt;
}

}  // namespace draveth
