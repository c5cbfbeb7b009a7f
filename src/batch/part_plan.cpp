#include "batch/part_plan.hpp"

#include <sys/stat.h>

#include <limits>

#include "batch/input_index.hpp"
#include "batch/record_starts.hpp"
#include "text/block_reader.hpp"
#include "text/text_ops.hpp"

namespace draveth {

namespace {

constexpr int kMostParts = 1000000;

// The text's size and its start, checked for what a part cannot be cut from.
struct TextFacts {
  std::uint64_t size = 0;
  bool bgzf = false;
};

TextFacts CheckInput(const std::string& input, const std::optional<InputIndex>& index) {
  if (input == "-") throw RefusedInputError("standard input", kStreamCannotSplit);
  InputSource source(input);
  if (!source.IsRegularFile()) {
    throw RefusedInputError(input, kStreamCannotSplit);
  }
  if (source.format() == InputFormat::kGzip) throw RefusedInputError(input, kGzipCannotSplit);
  char head[2] = {};
  std::size_t got = 0;
  while (got < sizeof head) {
    const std::size_t n = source.Read(head + got, sizeof head - got);
    if (n == 0) break;
    got += n;
  }
  if (IsUtf16(std::string_view(head, got))) throw RefusedInputError(input, kUtf16CannotSplit);
  TextFacts facts;
  facts.bgzf = source.format() == InputFormat::kBgzf;
  if (facts.bgzf && !index) {
    throw RefusedInputError(input, "BGZF input is split through its index: run draveth index " +
                                       input + " first (it writes " + IndexPathFor(input) +
                                       " and " + input + ".gzi)");
  }
  facts.size = index ? index->textSize : *source.StoredSize();
  return facts;
}

// Whether an index entry's offset is a record start, from the bytes read from the one before
// it: that byte ends a line (a LF, or a CR not followed by a LF), and the line from the entry
// on holds a ">" (the line may start with other text, as a header line may).
class EntryCheck {
 public:
  explicit EntryCheck(bool entryAfterStart)
      : checks_(entryAfterStart), byteBefore_(entryAfterStart), line_(entryAfterStart) {}

  // The bytes from the entry's offset on, once the byte before it has been looked at.
  std::string_view Feed(std::string_view bytes) {
    if (byteBefore_ && !bytes.empty()) {
      byteBefore_ = false;
      lineEnded_ = bytes.front() == '\n' || bytes.front() == '\r';
      afterCr_ = bytes.front() == '\r';
      bytes.remove_prefix(1);
    }
    if (afterCr_ && !bytes.empty()) {
      afterCr_ = false;
      if (bytes.front() == '\n') lineEnded_ = false;  // the entry splits a CR LF
    }
    for (std::size_t i = 0; line_ && i < bytes.size(); ++i) {
      if (bytes[i] == '>') {
        line_ = false;
        headerFound_ = true;
      } else if (bytes[i] == '\n' || bytes[i] == '\r') {
        line_ = false;
      }
    }
    return bytes;
  }
  bool Passed() const noexcept { return !checks_ || (lineEnded_ && headerFound_); }

 private:
  bool checks_;
  bool byteBefore_;
  bool line_;
  bool lineEnded_ = false;
  bool afterCr_ = false;
  bool headerFound_ = false;
};

RefusedInputError IndexMismatch(const std::string& input) {
  return RefusedInputError(IndexPathFor(input),
                           "the index does not match " + input + ": run draveth index again");
}

}  // namespace

std::optional<PartNumber> ParsePartNumber(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto k = ParseWholeNumber<int>(text.substr(0, slash), 1, kMostParts);
  const auto n = ParseWholeNumber<int>(text.substr(slash + 1), 1, kMostParts);
  if (!k || !n || *n < *k) return std::nullopt;
  return PartNumber{*k, *n};
}

PartPlan PlanPart(const std::string& input, PartNumber part, int threads) {
  if (input == "-") throw RefusedInputError("standard input", kStreamCannotSplit);
  // A pipe, socket or device is refused before anything opens it (and waits for a writer).
  struct stat st {};
  if (::stat(input.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    throw RefusedInputError(input, kStreamCannotSplit);
  }
  const std::optional<InputIndex> index = LoadInputIndex(input);
  const TextFacts facts = CheckInput(input, index);
  const std::uint64_t target = PartTarget(facts.size, part.k - 1, part.n);
  PartPlan plan;
  plan.range.endTarget = part.k == part.n ? std::numeric_limits<std::uint64_t>::max()
                                          : PartTarget(facts.size, part.k, part.n);
  if (target > 0) {
    // Search from the nearest known record start before the target.
    IndexEntry from;
    std::optional<IndexEntry> next;  // the index's next record start, which the search meets
    if (index) {
      for (const IndexEntry& entry : index->entries) {
        if (entry.offset > target) {
          next = entry;
          break;
        }
        from = entry;
      }
      plan.indexUsed = true;
    }
    // From an entry, the byte before it is read too: it must end a line. Once the part's start
    // is found, the search goes on to the index's next entry, which must be a record start
    // with as many header lines before it as the index says (the part reads that text anyway).
    const std::uint64_t readFrom = from.offset > 0 ? from.offset - 1 : 0;
    BlockReader blocks(input, threads, {}, readFrom);
    RecordStartScanner scanner(from.offset, from.headerLines, target);
    EntryCheck check(from.offset > 0);
    bool startFound = false;
    bool nextMet = false;
    for (std::string_view block = blocks.Next(); !block.empty() && !nextMet;
         block = blocks.Next()) {
      block = check.Feed(block);
      while (!block.empty() && !nextMet) {
        block.remove_prefix(scanner.Feed(block));
        if (!scanner.Found()) continue;
        if (!startFound) {
          startFound = true;
          plan.range.start = scanner.Start();
          plan.range.headerLinesBefore = scanner.HeaderLinesBefore();
          plan.bytesScanned = scanner.Offset() - from.offset;
          if (!index) break;
          if (!next || scanner.Start() < next->offset) {
            // On to the next entry; past the last one, to the end of the text, whose header
            // lines the index has counted.
            scanner.LookFor(next ? next->offset : std::numeric_limits<std::uint64_t>::max());
            continue;
          }
        }
        if (scanner.Start() != next->offset || scanner.HeaderLinesBefore() != next->headerLines) {
          throw IndexMismatch(input);
        }
        if (part.k < part.n) {
          nextMet = true;
        } else {
          // The last part reads to the end anyway: so does the check, to the index's total.
          next.reset();
          scanner.LookFor(std::numeric_limits<std::uint64_t>::max());
        }
      }
      if (startFound && !index) break;
    }
    if (!check.Passed()) throw IndexMismatch(input);
    // Read to the end without meeting the next entry: every header line has been counted.
    if (index && !nextMet && (next || scanner.HeaderLines() != index->headerLines)) {
      throw IndexMismatch(input);
    }
    if (!startFound) {
      plan.bytesScanned = scanner.Offset() - from.offset;
      plan.empty = true;
      return plan;
    }
  }
  plan.empty = plan.range.start >= plan.range.endTarget;
  return plan;
}

}  // namespace draveth
