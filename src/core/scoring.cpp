#include "core/scoring.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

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

// prefix[f][j] = start[f] plus the logarithms tables[f][(first + j') % 2][rows[j']] over
// j' < j, added one after another, for each of the F faces at once: the running sums are
// independent chains, so one pass costs about one addition per residue whatever F. `first` is
// the position of rows[0] in the whole sequence (its parity picks the columns) and `start` the
// sums before it, so a stretch of a sequence gets the very doubles the whole sequence's sums
// have there.
template <std::size_t F>
void PrefixSums(std::span<const std::uint8_t> rows,
                const std::array<const double (*)[kResidueCount], F>& tables,
                const std::array<std::vector<double>*, F>& prefix,
                const std::array<double, F>& start = {}, std::size_t first = 0) {
  const std::size_t n = rows.size();
  std::array<double*, F> out{};
  for (std::size_t f = 0; f < F; ++f) {
    prefix[f]->resize(n + 1);
    out[f] = prefix[f]->data();
    out[f][0] = start[f];
  }
  std::array<double, F> sum = start;
  for (std::size_t j = 0; j < n; ++j) {
    const std::size_t parity = (first + j) & 1;
    const std::uint8_t row = rows[j];
    for (std::size_t f = 0; f < F; ++f) {
      sum[f] += tables[f][parity][row];
      out[f][j + 1] = sum[f];
    }
  }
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
  const FaceLogs& logs = FaceLogsFor(settings_.useCisa);
  const std::size_t count = rows.size() - static_cast<std::size_t>(w);
  out.resize(count);
  if (!settings_.useCisa) {
    PrefixSums<2>(rows, {logs.endA, logs.endB}, {&prefixA_, &prefixB_});
  } else {
    PrefixSums<4>(rows, {logs.endA, logs.endB, logs.innerA, logs.innerB},
                  {&prefixA_, &prefixB_, &prefixInnerA_, &prefixInnerB_});
  }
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
// Chunks between their prefix sums and their strong values, at most (each holds about 60
// bytes per hairpin value): a few per thread keep the threads busy.
constexpr std::size_t kMostChunksInFlight = 8;

// One chunk's values on their way through ScoreInChunks.
struct ChunkValues {
  std::array<std::vector<double>, 4> prefix;  // A, B, inner A, inner B from the chunk's start
  std::vector<double> strands, maxima, scratch;
  std::vector<double> strong;  // the chunk's hairpin values above the threshold, in order
};

}  // namespace

// kChunkHairpins: a chunk's prefix sums and strand values stay in a core's cache, and the
// values a chunk computes again past its end (3W + H) are few.
long double ScoreInChunks(std::span<const std::uint8_t> rows, const ScoringSettings& settings,
                          bool roundToWhole, std::size_t chunkHairpins) {
  const int w = settings.strandWindow;
  const int h = settings.hairpinWindow;
  CheckSettings(rows.size(), w, h);
  const std::size_t n = rows.size();
  const auto width = static_cast<std::size_t>(w);
  const std::size_t strandCount = n - width;
  const std::int64_t count =
      static_cast<std::int64_t>(strandCount) - 2 * static_cast<std::int64_t>(w) - h;
  if (count < 0) throw NegativeHairpinCountError(strandCount, w, h);
  const std::int64_t reach = 3 * static_cast<std::int64_t>(w) + h;
  if (reach > kWidestChunkedReach) return ScoreInConstantMemory(rows, settings, roundToWhole);
  const FaceLogs& logs = FaceLogsFor(settings.useCisa);
  const bool cisa = settings.useCisa;
  const auto hairpins = static_cast<std::size_t>(count);
  chunkHairpins = std::max<std::size_t>(chunkHairpins, 1);
  const std::size_t chunks = (hairpins + chunkHairpins - 1) / chunkHairpins;
  const std::size_t slots =
      std::max<std::size_t>(1, std::min({2 * ParallelThreads(), kMostChunksInFlight, chunks}));
  std::vector<ChunkValues> values(slots);
  // The hairpin values of a chunk need the strands from its first value to 2W + H - 1 past
  // its last, and those the prefix sums to 3W + H - 1 past it.
  const auto offset = static_cast<std::size_t>(w + h);
  const std::size_t strandsPast = static_cast<std::size_t>(2 * w + h) - 1;
  const std::size_t prefixesPast = static_cast<std::size_t>(reach) - 1;
  auto chunkSize = [&](std::size_t item) {
    return std::min(chunkHairpins, hairpins - item * chunkHairpins);
  };

  // In order: the prefix sums of each chunk, continuing the running sums exactly as one pass
  // from position 0 adds them (the same additions in the same order give the same doubles).
  std::array<double, 4> running{};
  std::size_t nextCancelCheck = 0;
  const bool watched = static_cast<bool>(settings.cancelled);
  auto prefixSums = [&](std::size_t item, std::size_t slot) {
    const std::size_t start = item * chunkHairpins;
    if (watched && start >= nextCancelCheck) {
      if (settings.cancelled()) throw ScoringCancelled();
      nextCancelCheck = start + kCancelCheckMask + 1;
    }
    const std::size_t size = chunkSize(item);
    const auto stretch = rows.subspan(start, size + prefixesPast - 1);
    auto& prefix = values[slot].prefix;
    if (!cisa) {
      PrefixSums<2>(stretch, {logs.endA, logs.endB}, {&prefix[0], &prefix[1]},
                    {running[0], running[1]}, start);
    } else {
      PrefixSums<4>(stretch, {logs.endA, logs.endB, logs.innerA, logs.innerB},
                    {&prefix[0], &prefix[1], &prefix[2], &prefix[3]},
                    {running[0], running[1], running[2], running[3]}, start);
    }
    for (std::size_t f = 0; f < (cisa ? 4U : 2U); ++f) running[f] = prefix[f][size];
  };
  // Any order: the strand values, their window maxima and the strong hairpin values.
  auto strongValues = [&](std::size_t item, std::size_t slot) {
    ChunkValues& chunk = values[slot];
    const std::size_t size = chunkSize(item);
    chunk.strands.resize(size + strandsPast);
    const auto& prefix = chunk.prefix;
    StrandValues({prefix[0].data(), prefix[1].data(), prefix[2].data(), prefix[3].data()}, cisa,
                 width, chunk.strands.size(), chunk.strands.data());
    SlidingMaximum(chunk.strands, w, chunk.maxima, chunk.scratch);
    chunk.strong.clear();
    for (std::size_t p = 0; p < size; ++p) {
      const double value = chunk.maxima[p] + chunk.maxima[p + offset];
      if (value > kHairpinThreshold) chunk.strong.push_back(value);
    }
  };
  // In order: the strong values added in index order.
  double strong = 0;
  auto addStrong = [&](std::size_t, std::size_t slot) {
    for (const double value : values[slot].strong) strong += value;
  };
  ParallelOrdered(chunks, slots, prefixSums, strongValues, addStrong);
  return NormalizedScore(strong, n, roundToWhole);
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
