#include "core/scoring.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "core/number_format.hpp"
#include "core/parallel_work.hpp"
#include "core/residues.hpp"
#include "core/rounding.hpp"

namespace draveth {

namespace {

constexpr double kHairpinThreshold = 6.0;
constexpr long double kLogisticSlope = 0.04596L;
constexpr long double kLogisticMidpoint = 66.0L;

// Natural logarithms of the six pair columns, arranged for the two faces: faceLog[parity][row]
// holds (face A, face B) for a residue at a 0-based position of that parity. A residue at an
// odd 1-based position (even 0-based) gives face A the first column of its pair.
struct FaceLogs {
  double endA[2][kResidueCount];
  double endB[2][kResidueCount];
  double innerA[2][kResidueCount];
  double innerB[2][kResidueCount];
};

FaceLogs MakeFaceLogs(bool useCisa) {
  const auto endFirst = useCisa ? PropensityColumn::CisaEndFirst : PropensityColumn::AblaFirst;
  const auto endSecond = useCisa ? PropensityColumn::CisaEndSecond : PropensityColumn::AblaSecond;
  FaceLogs logs{};
  for (int row = 0; row < kResidueCount; ++row) {
    const auto& entry = PropensityTable[row];
    const double first = std::log(entry[static_cast<int>(endFirst)]);
    const double second = std::log(entry[static_cast<int>(endSecond)]);
    const double innerFirst = std::log(entry[static_cast<int>(PropensityColumn::CisaInnerFirst)]);
    const double innerSecond = std::log(entry[static_cast<int>(PropensityColumn::CisaInnerSecond)]);
    logs.endA[0][row] = first;
    logs.endB[0][row] = second;
    logs.endA[1][row] = second;
    logs.endB[1][row] = first;
    logs.innerA[0][row] = innerFirst;
    logs.innerB[0][row] = innerSecond;
    logs.innerA[1][row] = innerSecond;
    logs.innerB[1][row] = innerFirst;
  }
  return logs;
}

const FaceLogs& FaceLogsFor(bool useCisa) {
  static const FaceLogs abla = MakeFaceLogs(false);
  static const FaceLogs cisa = MakeFaceLogs(true);
  return useCisa ? cisa : abla;
}

// What a residue adds to the running sums of face A, face B and, with CISA, their inner
// pairs, by the parity of its 0-based position and by its code: a residue row (0 .. 20) or a
// letter. A code that is no residue adds NaN, which every later sum keeps.
struct FaceTerms {
  double term[4];
};
struct TermTable {
  FaceTerms byCode[2][256];
};

TermTable MakeTermTable(bool useCisa, bool letters) {
  const FaceLogs& logs = FaceLogsFor(useCisa);
  TermTable table{};
  for (int parity = 0; parity < 2; ++parity) {
    for (int code = 0; code < 256; ++code) {
      const int row = letters ? ResidueIndex(static_cast<char>(code)) - 1 : code;
      FaceTerms& terms = table.byCode[parity][code];
      if (row < 0 || row >= kResidueCount) {
        for (double& term : terms.term) term = std::numeric_limits<double>::quiet_NaN();
        continue;
      }
      terms = {{logs.endA[parity][row], logs.endB[parity][row], logs.innerA[parity][row],
                logs.innerB[parity][row]}};
    }
  }
  return table;
}

const TermTable& TermsFor(bool useCisa, bool letters) {
  static const TermTable tables[2][2] = {{MakeTermTable(false, false), MakeTermTable(false, true)},
                                         {MakeTermTable(true, false), MakeTermTable(true, true)}};
  return tables[useCisa][letters];
}

// out[f][j] = sum[f] plus the terms of codes[j'] for j' < j, added one after another, for the
// first F faces at once (out[f] holds codes.size() + 1 values); `sum` ends as the sums of all
// the codes. The running sums are independent chains, so one pass costs about one addition
// per residue whatever F. `first` is the position of codes[0] in the whole sequence (its
// parity picks the terms) and `sum` the sums before it, so a stretch of a sequence gets the
// very doubles the whole sequence's sums have there.
template <std::size_t F>
void PrefixSums(std::span<const std::uint8_t> codes, const TermTable& table,
                const std::array<double*, F>& out, std::array<double, F>& sums, std::size_t first) {
  const std::size_t n = codes.size();
  // A local copy: the sums stay in registers (the caller's could alias `out`).
  std::array<double, F> sum = sums;
  for (std::size_t f = 0; f < F; ++f) out[f][0] = sum[f];
  const FaceTerms* even = table.byCode[first & 1];
  const FaceTerms* odd = table.byCode[(first + 1) & 1];
  auto add = [&](const FaceTerms& terms, std::size_t j) {
    for (std::size_t f = 0; f < F; ++f) {
      sum[f] += terms.term[f];
      out[f][j + 1] = sum[f];
    }
  };
  std::size_t j = 0;
  for (; j + 1 < n; j += 2) {
    add(even[codes[j]], j);
    add(odd[codes[j + 1]], j + 1);
  }
  if (j < n) add(even[codes[j]], j);
  sums = sum;
}

// PrefixSums of the two faces (A, B) into out[0..1] and, with CISA, of their inner pairs too
// into out[2..3], from the running sums `start` on (as many as there are faces).
void FacePrefixSums(std::span<const std::uint8_t> codes, const TermTable& table, bool cisa,
                    const std::array<double*, 4>& out, const std::array<double, 4>& start,
                    std::size_t first) {
  if (!cisa) {
    std::array<double, 2> sums = {start[0], start[1]};
    PrefixSums<2>(codes, table, {out[0], out[1]}, sums, first);
    return;
  }
  std::array<double, 4> sums = start;
  PrefixSums<4>(codes, table, out, sums, first);
}

// The prefix sums of the two faces (A, B) and, with CISA, of their inner pairs.
struct FacePrefixes {
  const double* a;
  const double* b;
  const double* innerA;  // CISA only
  const double* innerB;  // CISA only
};

// out[s] = the strand value of the window starting at s, for s = 0 .. count - 1: the better
// face, each face a difference of its prefix sums (with CISA, the three first and three last
// places of a window take the end pair, the places between them the inner pair).
void StrandValues(const FacePrefixes& p, bool cisa, std::size_t w, std::size_t count, double* out) {
  if (!cisa) {
    for (std::size_t s = 0; s < count; ++s) {
      const double a = p.a[s + w] - p.a[s];
      const double b = p.b[s + w] - p.b[s];
      out[s] = a > b ? a : b;
    }
    return;
  }
  for (std::size_t s = 0; s < count; ++s) {
    const std::size_t innerBegin = s + 3;
    const std::size_t innerEnd = s + w - 3;
    const double a = (p.a[innerBegin] - p.a[s]) + (p.a[s + w] - p.a[innerEnd]) +
                     (p.innerA[innerEnd] - p.innerA[innerBegin]);
    const double b = (p.b[innerBegin] - p.b[s]) + (p.b[s + w] - p.b[innerEnd]) +
                     (p.innerB[innerEnd] - p.innerB[innerBegin]);
    out[s] = a > b ? a : b;
  }
}

// out[q] = max(values[q .. q + width - 1]) for q = 0 .. size - width, in linear time: the
// maximum of a window is the larger of a suffix maximum of one block of `width` values and a
// prefix maximum of the next.
void SlidingMaximum(std::span<const double> values, int width, std::vector<double>& out,
                    std::vector<double>& scratch) {
  const std::size_t n = values.size();
  const auto w = static_cast<std::size_t>(width);
  if (n < w) {
    out.clear();
    return;
  }
  std::vector<double>& suffix = scratch;
  suffix.resize(n);
  out.resize(n);  // prefix maxima first, then overwritten in place by the window maxima
  for (std::size_t blockStart = 0; blockStart < n; blockStart += w) {
    const std::size_t blockEnd = std::min(blockStart + w, n);
    double running = values[blockStart];
    out[blockStart] = running;
    for (std::size_t i = blockStart + 1; i < blockEnd; ++i) {
      running = std::max(running, values[i]);
      out[i] = running;
    }
    running = values[blockEnd - 1];
    suffix[blockEnd - 1] = running;
    for (std::size_t i = blockEnd - 1; i-- > blockStart;) {
      running = std::max(running, values[i]);
      suffix[i] = running;
    }
  }
  const std::size_t count = n - w + 1;
  for (std::size_t q = 0; q < count; ++q) out[q] = std::max(suffix[q], out[q + w - 1]);
  out.resize(count);
}

// The barrel score from the sum of the strong hairpin values: divided by ln L in extended
// precision, rounded half-even to a whole number when asked.
long double NormalizedScore(double strongHairpinSum, std::size_t length, bool roundToWhole) {
  const long double score =
      static_cast<long double>(strongHairpinSum) / std::log(static_cast<long double>(length));
  return roundToWhole ? RoundHalfEven(score) : score;
}

void CheckSettings(std::size_t length, int strandWindow, int hairpinWindow) {
  if (strandWindow < 6) {
    throw StrandWindowError("strand window " + std::to_string(strandWindow) +
                            " is below the smallest window of 6 residues");
  }
  if (length < static_cast<std::size_t>(strandWindow)) {
    throw StrandWindowError("a sequence of " + std::to_string(length) +
                            " residues is shorter than the strand window of " +
                            std::to_string(strandWindow));
  }
  if (hairpinWindow < -strandWindow) throw HairpinGapError(strandWindow, hairpinWindow);
}

// The last `capacity` values of a sequence produced one at a time, by absolute index; the
// slots are a power of two, found with a mask (a division per access cost more than the
// scoring).
class RecentValues {
 public:
  explicit RecentValues(std::size_t capacity)
      : values_(std::bit_ceil(capacity)), mask_(values_.size() - 1) {}
  double& operator[](std::size_t index) { return values_[index & mask_]; }

 private:
  std::vector<double> values_;
  std::size_t mask_;
};

// The maxima of every `width` consecutive values of a series produced one value at a time, as
// SlidingMaximum computes them (blocks of `width` values from index 0: the maximum from a
// block's start up to a value, and once the block is complete, from each value to its end),
// keeping only the values still ahead of use. No branch depends on the values.
class StreamingWindowMaximum {
 public:
  explicit StreamingWindowMaximum(std::size_t width)
      : width_(width),
        values_(std::bit_ceil(width + 1)),
        fromStart_(values_.size()),
        toEnd_(values_.size()),
        mask_(values_.size() - 1) {}

  // Takes value `index` (0, 1, 2, ... in order) and returns the maximum of values
  // index + 1 - width .. index; meaningless while index + 1 < width.
  double Push(std::size_t index, double value) {
    values_[index & mask_] = value;
    running_ = inBlock_ == 0 ? value : std::max(running_, value);
    fromStart_[index & mask_] = running_;
    if (++inBlock_ == width_) {
      double toEnd = value;
      toEnd_[index & mask_] = toEnd;
      for (std::size_t back = 1; back < width_; ++back) {
        toEnd = std::max(toEnd, values_[(index - back) & mask_]);
        toEnd_[(index - back) & mask_] = toEnd;
      }
      inBlock_ = 0;
    }
    const std::size_t first = index + 1 - width_;
    return std::max(toEnd_[first & mask_], fromStart_[index & mask_]);
  }

 private:
  std::size_t width_;
  std::vector<double> values_, fromStart_, toEnd_;
  std::size_t mask_;
  std::size_t inBlock_ = 0;
  double running_ = 0;
};

}  // namespace

NegativeHairpinCountError::NegativeHairpinCountError(std::size_t strandCount, int strandWindow,
                                                     int hairpinWindow)
    : std::range_error([&] {
        const auto length = static_cast<std::int64_t>(strandCount) + strandWindow;
        const std::int64_t needed = length - HairpinCount(length, strandWindow, hairpinWindow);
        return "sequence too short for these windows: " + std::to_string(length) +
               " residues, but strand window " + std::to_string(strandWindow) +
               " and hairpin window " + std::to_string(hairpinWindow) + " need at least " +
               std::to_string(needed) + " (3 x strand window + hairpin window)";
      }()) {}

HairpinGapError::HairpinGapError(int strandWindow, int hairpinWindow)
    : std::invalid_argument("hairpin window " + std::to_string(hairpinWindow) +
                            " is below minus the strand window (" + std::to_string(-strandWindow) +
                            ")") {}

std::vector<std::uint8_t> ResidueRows(std::string_view sequence) {
  std::vector<std::uint8_t> rows;
  ResidueRows(sequence, rows);
  return rows;
}

void ResidueRows(std::string_view sequence, std::vector<std::uint8_t>& rows) {
  rows.resize(sequence.size());
  // Without a branch per letter; a letter outside the alphabet (index 0, row 255) is looked
  // for only once the whole sequence is through.
  unsigned char invalid = 0;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    const unsigned char index = detail::kResidueIndexMap[static_cast<unsigned char>(sequence[i])];
    invalid |= static_cast<unsigned char>(index == 0);
    rows[i] = static_cast<std::uint8_t>(index - 1);
  }
  if (invalid == 0) return;
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    if (ResidueIndex(sequence[i]) == 0) {
      throw std::out_of_range("not a residue letter at position " + std::to_string(i + 1) + ": '" +
                              std::string(1, sequence[i]) + "'");
    }
  }
}

SequenceScorer::SequenceScorer(const ScoringSettings& settings) : settings_(settings) {}

void SequenceScorer::Strands(std::span<const std::uint8_t> rows, std::vector<double>& out) {
  const int w = settings_.strandWindow;
  CheckSettings(rows.size(), w, -w);
  const std::size_t count = rows.size() - static_cast<std::size_t>(w);
  out.resize(count);
  prefixA_.resize(rows.size() + 1);
  prefixB_.resize(rows.size() + 1);
  if (settings_.useCisa) {
    prefixInnerA_.resize(rows.size() + 1);
    prefixInnerB_.resize(rows.size() + 1);
  }
  FacePrefixSums(rows, TermsFor(settings_.useCisa, false), settings_.useCisa,
                 {prefixA_.data(), prefixB_.data(), prefixInnerA_.data(), prefixInnerB_.data()}, {},
                 0);
  StrandValues({prefixA_.data(), prefixB_.data(), prefixInnerA_.data(), prefixInnerB_.data()},
               settings_.useCisa, static_cast<std::size_t>(w), count, out.data());
}

namespace {

// The buffers of a longer sequence are given back once used: the prefix sums as soon as the
// strand profile exists (which lowers the peak for a chromosome-sized record), the rest at
// the end (so that a thread does not keep that memory for the records after it).
constexpr std::size_t kKeepBuffersUpTo = std::size_t{1} << 20;

void Release(std::vector<double>& buffer) {
  std::vector<double>().swap(buffer);
}

}  // namespace

long double SequenceScorer::Score(std::span<const std::uint8_t> rows, bool roundToWhole) {
  const int w = settings_.strandWindow;
  const int h = settings_.hairpinWindow;
  CheckSettings(rows.size(), w, h);
  // Long sequences would make the buffers, kept for the next call, grow with them.
  if (rows.size() >= kConstantMemoryLength) return ScoreInChunks(rows, settings_, roundToWhole);
  Strands(rows, strands_);
  const bool large = rows.size() > kKeepBuffersUpTo;
  if (large) {
    for (auto* buffer : {&prefixA_, &prefixB_, &prefixInnerA_, &prefixInnerB_}) Release(*buffer);
  }
  const std::int64_t count =
      static_cast<std::int64_t>(strands_.size()) - 2 * static_cast<std::int64_t>(w) - h;
  if (count < 0) throw NegativeHairpinCountError(strands_.size(), w, h);
  SlidingMaximum(strands_, w, windowMax_, blockScratch_);
  const std::size_t offset = static_cast<std::size_t>(w + h);
  double sum = 0;
  for (std::int64_t p = 0; p < count; ++p) {
    const double value = windowMax_[p] + windowMax_[p + offset];
    if (value > kHairpinThreshold) sum += value;
  }
  if (large) {
    for (auto* buffer : {&strands_, &windowMax_, &blockScratch_}) Release(*buffer);
  }
  return NormalizedScore(sum, rows.size(), roundToWhole);
}

// A huge sequence asks for a cancel once per this many residues (plus one).
constexpr std::size_t kCancelCheckMask = (std::size_t{1} << 20) - 1;

long double ScoreInConstantMemory(std::span<const std::uint8_t> rows,
                                  const ScoringSettings& settings, bool roundToWhole) {
  const int w = settings.strandWindow;
  const int h = settings.hairpinWindow;
  CheckSettings(rows.size(), w, h);
  const std::size_t n = rows.size();
  const auto width = static_cast<std::size_t>(w);
  const std::size_t strandCount = n - width;
  const std::int64_t count =
      static_cast<std::int64_t>(strandCount) - 2 * static_cast<std::int64_t>(w) - h;
  if (count < 0) throw NegativeHairpinCountError(strandCount, w, h);
  const FaceLogs& logs = FaceLogsFor(settings.useCisa);
  const bool cisa = settings.useCisa;
  const auto offset = static_cast<std::size_t>(w + h);
  // The same prefix sums, strand values, window maxima and hairpin sum, in the same order of
  // operations as SequenceScorer, keeping only the values still ahead of use.
  RecentValues prefixA(width + 1), prefixB(width + 1), prefixInnerA(width + 1),
      prefixInnerB(width + 1), maxima(offset + 1);
  StreamingWindowMaximum windowMaximum(width);
  double sumA = 0, sumB = 0, sumInnerA = 0, sumInnerB = 0;
  prefixA[0] = prefixB[0] = prefixInnerA[0] = prefixInnerB[0] = 0;
  double strong = 0;
  const bool watched = static_cast<bool>(settings.cancelled);
  for (std::size_t j = 0; j + 1 < n; ++j) {
    if (watched && (j & kCancelCheckMask) == 0 && settings.cancelled()) throw ScoringCancelled();
    const std::size_t parity = j & 1;
    const std::uint8_t row = rows[j];
    sumA += logs.endA[parity][row];
    sumB += logs.endB[parity][row];
    prefixA[j + 1] = sumA;
    prefixB[j + 1] = sumB;
    if (cisa) {
      sumInnerA += logs.innerA[parity][row];
      sumInnerB += logs.innerB[parity][row];
      prefixInnerA[j + 1] = sumInnerA;
      prefixInnerB[j + 1] = sumInnerB;
    }
    if (j + 1 < width) continue;
    const std::size_t s = j + 1 - width;  // the strand window that ends at residue j
    double a = 0;
    double b = 0;
    if (cisa) {
      const std::size_t innerBegin = s + 3;
      const std::size_t innerEnd = s + width - 3;
      a = (prefixA[innerBegin] - prefixA[s]) + (prefixA[s + width] - prefixA[innerEnd]) +
          (prefixInnerA[innerEnd] - prefixInnerA[innerBegin]);
      b = (prefixB[innerBegin] - prefixB[s]) + (prefixB[s + width] - prefixB[innerEnd]) +
          (prefixInnerB[innerEnd] - prefixInnerB[innerBegin]);
    } else {
      a = prefixA[s + width] - prefixA[s];
      b = prefixB[s + width] - prefixB[s];
    }
    const double maximum = windowMaximum.Push(s, a > b ? a : b);
    if (s + 1 < width) continue;
    const std::size_t q = s + 1 - width;  // the window of strand windows that ends at s
    maxima[q] = maximum;
    if (q < offset) continue;
    const std::size_t p = q - offset;
    if (static_cast<std::int64_t>(p) >= count) continue;
    const double value = maxima[p] + maxima[q];
    if (value > kHairpinThreshold) strong += value;
  }
  return NormalizedScore(strong, n, roundToWhole);
}

namespace {

// Windows reaching further than this would make chunks overlap too much: such settings take
// the one stream of ScoreInConstantMemory.
constexpr std::int64_t kWidestChunkedReach = 4096;

// The residues a hairpin value reaches over (3W + H; positive for settings CheckSettings takes).
std::int64_t Reach(const ScoringSettings& settings) {
  return 3 * static_cast<std::int64_t>(settings.strandWindow) + settings.hairpinWindow;
}

bool ChunksTake(const ScoringSettings& settings) {
  return Reach(settings) <= kWidestChunkedReach;
}

// Whether every letter is one of ResidueAlphabet.
bool AllResidueLetters(std::string_view letters) {
  return std::all_of(letters.begin(), letters.end(), [](char c) { return ResidueIndex(c) != 0; });
}
// Chunks between their prefix sums and their strong values, at most (each holds about 60
// bytes per hairpin value): a few per thread keep the threads busy.
constexpr std::size_t kMostChunksInFlight = 8;

// Hairpin values whose strands ScoreInChunks bounds together.
constexpr std::size_t kBoundedRun = 64;

// The largest of `values` (not empty), in four independent chains.
double LargestOf(std::span<const double> values) {
  double largest[4] = {values[0], values[0], values[0], values[0]};
  std::size_t i = 0;
  for (; i + 4 <= values.size(); i += 4) {
    for (std::size_t k = 0; k < 4; ++k) largest[k] = std::max(largest[k], values[i + k]);
  }
  for (; i < values.size(); ++i) largest[0] = std::max(largest[0], values[i]);
  return std::max(std::max(largest[0], largest[1]), std::max(largest[2], largest[3]));
}

// One chunk's values on their way through ScoreInChunks.
struct ChunkValues {
  std::array<std::vector<double>, 4> prefix;  // A, B, inner A, inner B from the chunk's start
  std::vector<double> strands, maxima, scratch;
  std::vector<double> strong;  // the chunk's hairpin values above the threshold, in order
};

// ScoreInChunks of a sequence given as codes (rows or letters, as `terms` reads them), chunk
// after chunk as the codes arrive: Run scores the chunks whose codes it is given, and the
// running sums and the strong values carry over from one call to the next exactly as one
// pass adds them (the same additions in the same order give the same doubles). NaN in a
// running sum at the end means a code that is no residue. kChunkHairpins: a chunk's prefix
// sums and strand values stay in a core's cache, and the values a chunk computes again past
// its end (3W + H) are few.
class ChunkedScore {
 public:
  ChunkedScore(const TermTable& terms, const ScoringSettings& settings, std::size_t chunkHairpins)
      : terms_(terms),
        settings_(settings),
        chunkHairpins_(std::max<std::size_t>(chunkHairpins, 1)),
        reach_(static_cast<std::size_t>(Reach(settings))) {}

  // Scores chunks from the next one on; codes[0] is its first code (position NextPosition()).
  // Without `length` (more codes follow): every chunk whose codes `codes` holds with one to
  // spare, so that the sequence surely has all its hairpins. With the sequence's `length`:
  // every chunk left. Returns the codes used up: the next chunk starts there.
  std::size_t Run(std::span<const std::uint8_t> codes, std::optional<std::size_t> length) {
    std::size_t count = 0;
    if (length) {
      hairpins_ = static_cast<std::size_t>(HairpinCount(
          static_cast<std::int64_t>(*length), settings_.strandWindow, settings_.hairpinWindow));
      const std::size_t chunks = (hairpins_ + chunkHairpins_ - 1) / chunkHairpins_;
      count = chunks > nextChunk_ ? chunks - nextChunk_ : 0;
    } else {
      count = codes.size() > reach_ ? (codes.size() - reach_) / chunkHairpins_ : 0;
      hairpins_ = (nextChunk_ + count) * chunkHairpins_;
    }
    if (count == 0) return 0;
    RunChunks(codes, count);
    return count * chunkHairpins_;
  }
  std::size_t NextPosition() const noexcept { return nextChunk_ * chunkHairpins_; }
  double StrongSum() const noexcept { return strong_; }
  bool NoResidue() const noexcept { return std::isnan(running_[0]) || std::isnan(running_[1]); }

  // What carries over from call to call: enough to go back to where it stood.
  struct Position {
    std::size_t nextChunk = 0;
    std::array<double, 4> running{};
    double strong = 0;
  };
  Position Where() const noexcept { return {nextChunk_, running_, strong_}; }
  void GoBack(const Position& position) noexcept {
    nextChunk_ = position.nextChunk;
    running_ = position.running;
    strong_ = position.strong;
  }

 private:
  void RunChunks(std::span<const std::uint8_t> codes, std::size_t count);

  const TermTable& terms_;
  const ScoringSettings& settings_;
  std::size_t chunkHairpins_;
  std::size_t reach_;          // 3W + H
  std::size_t hairpins_ = 0;   // of the sequence, as far as this call knows them
  std::size_t nextChunk_ = 0;  // chunks scored so far
  std::array<double, 4> running_{};
  double strong_ = 0;
  std::size_t nextCancelCheck_ = 0;
  std::vector<ChunkValues> values_;
};

void ChunkedScore::RunChunks(std::span<const std::uint8_t> codes, std::size_t count) {
  const int w = settings_.strandWindow;
  const int h = settings_.hairpinWindow;
  const auto width = static_cast<std::size_t>(w);
  const bool cisa = settings_.useCisa;
  const std::size_t slots =
      std::max<std::size_t>(1, std::min({2 * ParallelThreads(), kMostChunksInFlight, count}));
  if (values_.size() < slots) values_.resize(slots);
  // The hairpin values of a chunk need the strands from its first value to 2W + H - 1 past
  // its last, and those the prefix sums to 3W + H - 1 past it.
  const auto offset = static_cast<std::size_t>(w + h);
  const std::size_t strandsPast = static_cast<std::size_t>(2 * w + h) - 1;
  const std::size_t prefixesPast = reach_ - 1;
  const std::size_t base = NextPosition();
  auto chunkSize = [&](std::size_t item) {
    return std::min(chunkHairpins_, hairpins_ - base - item * chunkHairpins_);
  };

  // In order: the prefix sums of each chunk, continuing the running sums.
  const bool watched = static_cast<bool>(settings_.cancelled);
  auto prefixSums = [&](std::size_t item, std::size_t slot) {
    const std::size_t start = item * chunkHairpins_;
    if (watched && base + start >= nextCancelCheck_) {
      if (settings_.cancelled()) throw ScoringCancelled();
      nextCancelCheck_ = base + start + kCancelCheckMask + 1;
    }
    const std::size_t size = chunkSize(item);
    const auto stretch = codes.subspan(start, size + prefixesPast - 1);
    auto& prefix = values_[slot].prefix;
    for (std::size_t f = 0; f < (cisa ? 4U : 2U); ++f) prefix[f].resize(stretch.size() + 1);
    // The sums go on past the chunk's end for its strands there; the next chunk starts from
    // the sums at its end.
    FacePrefixSums(stretch, terms_, cisa,
                   {prefix[0].data(), prefix[1].data(), prefix[2].data(), prefix[3].data()},
                   running_, base + start);
    for (std::size_t f = 0; f < (cisa ? 4U : 2U); ++f) running_[f] = prefix[f][size];
  };
  // Any order: the strand values, their window maxima and the strong hairpin values. A run of
  // hairpin values whose two windows' strands are at most A and B cannot pass the threshold
  // when A + B does not (the larger addends never give the smaller rounded sum): most runs
  // need no window maxima.
  auto strongValues = [&](std::size_t item, std::size_t slot) {
    ChunkValues& chunk = values_[slot];
    const std::size_t size = chunkSize(item);
    chunk.strands.resize(size + strandsPast);
    const auto& prefix = chunk.prefix;
    StrandValues({prefix[0].data(), prefix[1].data(), prefix[2].data(), prefix[3].data()}, cisa,
                 width, chunk.strands.size(), chunk.strands.data());
    chunk.strong.clear();
    const std::span<const double> strands = chunk.strands;
    for (std::size_t first = 0; first < size; first += kBoundedRun) {
      const std::size_t run = std::min(kBoundedRun, size - first);
      const double bound = LargestOf(strands.subspan(first, run + width - 1)) +
                           LargestOf(strands.subspan(first + offset, run + width - 1));
      if (!(bound > kHairpinThreshold)) continue;
      SlidingMaximum(strands.subspan(first, run + strandsPast), w, chunk.maxima, chunk.scratch);
      for (std::size_t p = 0; p < run; ++p) {
        const double value = chunk.maxima[p] + chunk.maxima[p + offset];
        if (value > kHairpinThreshold) chunk.strong.push_back(value);
      }
    }
  };
  // In order: the strong values added in index order.
  auto addStrong = [&](std::size_t, std::size_t slot) {
    for (const double value : values_[slot].strong) strong_ += value;
  };
  ParallelOrdered(count, slots, prefixSums, strongValues, addStrong);
  nextChunk_ += count;
}

long double ScoreCodesInChunks(std::span<const std::uint8_t> codes, const TermTable& terms,
                               const ScoringSettings& settings, bool roundToWhole,
                               std::size_t chunkHairpins, bool& noResidue) {
  ChunkedScore chunks(terms, settings, chunkHairpins);
  chunks.Run(codes, codes.size());
  noResidue = chunks.NoResidue();
  return NormalizedScore(chunks.StrongSum(), codes.size(), roundToWhole);
}

// Whether SequenceScorer::Score would take these settings and this length without throwing.
bool Scorable(std::size_t length, const ScoringSettings& settings) {
  const int w = settings.strandWindow;
  const int h = settings.hairpinWindow;
  return w >= 6 && length >= static_cast<std::size_t>(w) && h >= -w &&
         HairpinCount(static_cast<std::int64_t>(length), w, h) >= 0;
}

}  // namespace

long double ScoreInChunks(std::span<const std::uint8_t> rows, const ScoringSettings& settings,
                          bool roundToWhole, std::size_t chunkHairpins) {
  const int w = settings.strandWindow;
  const int h = settings.hairpinWindow;
  CheckSettings(rows.size(), w, h);
  const std::size_t strandCount = rows.size() - static_cast<std::size_t>(w);
  if (HairpinCount(static_cast<std::int64_t>(rows.size()), w, h) < 0) {
    throw NegativeHairpinCountError(strandCount, w, h);
  }
  if (!ChunksTake(settings)) return ScoreInConstantMemory(rows, settings, roundToWhole);
  bool noResidue = false;
  return ScoreCodesInChunks(rows, TermsFor(settings.useCisa, false), settings, roundToWhole,
                            chunkHairpins, noResidue);
}

long double ScoreLettersInChunks(std::string_view sequence, const ScoringSettings& settings,
                                 bool roundToWhole, std::size_t chunkHairpins) {
  const std::span<const std::uint8_t> letters(
      reinterpret_cast<const std::uint8_t*>(sequence.data()), sequence.size());
  if (Scorable(sequence.size(), settings) && ChunksTake(settings)) {
    bool noResidue = false;
    const long double score = ScoreCodesInChunks(letters, TermsFor(settings.useCisa, true),
                                                 settings, roundToWhole, chunkHairpins, noResidue);
    // The running sums at the end hold the letters before the last chunk's end (L - 3W - H);
    // the last 3W + H letters are looked at here.
    const auto summed = static_cast<std::size_t>(HairpinCount(
        static_cast<std::int64_t>(sequence.size()), settings.strandWindow, settings.hairpinWindow));
    if (!noResidue && AllResidueLetters(sequence.substr(summed))) return score;
  }
  // Refused as the rows and their scoring refuse it: a letter outside the alphabet first.
  return ScoreInChunks(ResidueRows(sequence), settings, roundToWhole, chunkHairpins);
}

namespace {

// Letters gathered before a stream scores the chunks they complete: a few dozen chunks, so
// that each round spreads over the threads.
constexpr std::size_t kStreamChunksPerRound = 32;

// Where a LetterStreamScore stood at its mark.
struct StreamMark {
  ChunkedScore::Position position;
  std::vector<std::uint8_t> held;
  std::uint64_t length = 0;
};

}  // namespace

struct LetterStreamScore::State {
  State(ScoringSettings scoring, std::size_t hairpins)
      : settings(std::move(scoring)),
        chunkHairpins(std::max<std::size_t>(hairpins, 1)),
        chunks(TermsFor(settings.useCisa, true), settings, chunkHairpins),
        round(chunkHairpins * kStreamChunksPerRound + static_cast<std::size_t>(Reach(settings))) {}

  ScoringSettings settings;
  std::size_t chunkHairpins;
  ChunkedScore chunks;
  std::size_t round;               // letters held before a round of chunks is scored
  std::vector<std::uint8_t> held;  // the letters from chunks.NextPosition() on
  std::uint64_t length = 0;
  std::optional<StreamMark> mark;
};

bool LetterStreamScore::Takes(const ScoringSettings& settings) noexcept {
  const int w = settings.strandWindow;
  return w >= 6 && settings.hairpinWindow >= -w && ChunksTake(settings);
}

LetterStreamScore::LetterStreamScore(ScoringSettings settings, std::size_t chunkHairpins)
    : state_(std::make_unique<State>(std::move(settings), chunkHairpins)) {}

LetterStreamScore::~LetterStreamScore() = default;

void LetterStreamScore::Add(std::string_view letters) {
  State& s = *state_;
  s.held.insert(s.held.end(), letters.begin(), letters.end());
  s.length += letters.size();
  if (s.held.size() < s.round) return;
  const std::size_t used = s.chunks.Run(s.held, std::nullopt);
  s.held.erase(s.held.begin(), s.held.begin() + static_cast<std::ptrdiff_t>(used));
}

std::uint64_t LetterStreamScore::Length() const noexcept {
  return state_->length;
}

void LetterStreamScore::Mark() {
  State& s = *state_;
  if (!s.mark) s.mark.emplace();
  s.mark->position = s.chunks.Where();
  s.mark->held.assign(s.held.begin(), s.held.end());
  s.mark->length = s.length;
}

void LetterStreamScore::BackToMark() {
  State& s = *state_;
  if (!s.mark) return;
  s.chunks.GoBack(s.mark->position);
  s.held.swap(s.mark->held);
  s.length = s.mark->length;
  s.mark.reset();
}

long double LetterStreamScore::Finish(bool roundToWhole) {
  State& s = *state_;
  const std::string_view held(reinterpret_cast<const char*>(s.held.data()), s.held.size());
  if (s.chunks.NextPosition() == 0) {
    return ScoreLettersInChunks(held, s.settings, roundToWhole, s.chunkHairpins);
  }
  s.chunks.Run(s.held, static_cast<std::size_t>(s.length));
  // The running sums hold every letter before the last chunk's end; the last 3W + H letters
  // are looked at here.
  if (s.chunks.NoResidue() || !AllResidueLetters(held)) {
    throw std::out_of_range("a character outside the residue alphabet");
  }
  return NormalizedScore(s.chunks.StrongSum(), static_cast<std::size_t>(s.length), roundToWhole);
}

std::vector<double> StrandProfile(std::string_view sequence, int strandWindow, bool useCisa) {
  SequenceScorer scorer({strandWindow, -strandWindow, useCisa});
  std::vector<double> profile;
  scorer.Strands(ResidueRows(sequence), profile);
  return profile;
}

std::vector<double> HairpinProfile(std::span<const double> strandProfile, int strandWindow,
                                   int hairpinWindow) {
  if (strandWindow < 1) {
    throw StrandWindowError("strand window " + std::to_string(strandWindow) + " is not positive");
  }
  if (hairpinWindow < -strandWindow) throw HairpinGapError(strandWindow, hairpinWindow);
  const std::int64_t count = static_cast<std::int64_t>(strandProfile.size()) -
                             2 * static_cast<std::int64_t>(strandWindow) - hairpinWindow;
  if (count < 0) throw NegativeHairpinCountError(strandProfile.size(), strandWindow, hairpinWindow);
  std::vector<double> windowMax, scratch;
  SlidingMaximum(strandProfile, strandWindow, windowMax, scratch);
  std::vector<double> hairpins(static_cast<std::size_t>(count));
  const std::size_t offset = static_cast<std::size_t>(strandWindow + hairpinWindow);
  for (std::size_t p = 0; p < hairpins.size(); ++p) {
    hairpins[p] = windowMax[p] + windowMax[p + offset];
  }
  return hairpins;
}

long double BarrelScore(std::span<const double> hairpinProfile, std::size_t length,
                        bool roundToWhole) {
  double sum = 0;
  for (double value : hairpinProfile) {
    if (value > kHairpinThreshold) sum += value;
  }
  return NormalizedScore(sum, length, roundToWhole);
}

long double ScoreSequence(std::string_view sequence, const ScoringSettings& settings,
                          bool roundToWhole) {
  // One scorer per thread keeps its buffers between calls: fresh buffers for every record
  // would cost more than the scoring itself on long sequences.
  thread_local SequenceScorer scorer(settings);
  scorer.setSettings(settings);
  return scorer.Score(ResidueRows(sequence), roundToWhole);
}

long double BarrelProbability(long double score) {
  const long double c = std::exp(-kLogisticSlope * (score - kLogisticMidpoint));
  return 1.0L / (1.0L + c);
}

std::string FormatScorePair(long double score, long double sd, std::string_view pairSeparator,
                            char decimalSeparator) {
  const long double p = BarrelProbability(score);
  std::string text =
      FormatFixed(p, 3, decimalSeparator) + " (" + FormatFixed(score, 0, decimalSeparator) + ")";
  if (sd >= 0) {
    // The slope of the logistic at the score, k c / (c + 1)^2, is k p (1 - p).
    const long double e = sd * std::fabs(kLogisticSlope * p * (1.0L - p));
    text += pairSeparator;
    text += FormatFixed(e, 3, decimalSeparator) + " (" + FormatFixed(sd, 0, decimalSeparator) + ")";
  }
  return text;
}

}  // namespace draveth
