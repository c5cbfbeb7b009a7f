#include "batch/part_plan.hpp"

#include <charconv>
#include <limits>

#include "batch/input_index.hpp"
#include "batch/record_starts.hpp"
#include "text/block_reader.hpp"

namespace draveth {

namespace {

constexpr int kMostParts = 1000000;

std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// The text's size and its start, checked for what a part cannot be cut from.
struct TextFacts {
  std::uint64_t size = 0;
  bool bgzf = false;
};

TextFacts CheckInput(const std::string& input, const std::optional<InputIndex>& index) {
  if (input == "-") throw PartRefusedError("standard input", "a stream cannot be split into parts");
  InputSource source(input);
  if (!source.IsRegularFile()) {
    throw PartRefusedError(input, "a stream cannot be split into parts");
  }
  if (source.format() == InputFormat::kGzip) throw PartRefusedError(input, kGzipCannotSplit);
  char head[2] = {};
  std::size_t got = 0;
  while (got < sizeof head) {
    const std::size_t n = source.Read(head + got, sizeof head - got);
    if (n == 0) break;
    got += n;
  }
  if (IsUtf16(std::string_view(head, got))) throw PartRefusedError(input, kUtf16CannotSplit);
  TextFacts facts;
  facts.bgzf = source.format() == InputFormat::kBgzf;
  if (facts.bgzf && !index) {
    throw PartRefusedError(input, "BGZF input is split through its index: run draveth index " +
                                      input + " first (it writes " + IndexPathFor(input) + " and " +
                                      input + ".gzi)");
  }
  facts.size = index ? index->textSize : *source.StoredSize();
  return facts;
}

}  // namespace

std::optional<PartNumber> ParsePartNumber(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto k = WholeNumber(text.substr(0, slash));
  const auto n = WholeNumber(text.substr(slash + 1));
  if (!k || !n || *k < 1 || *n < *k || *n > kMostParts) return std::nullopt;
  return PartNumber{*k, *n};
}

PartPlan PlanPart(const std::string& input, PartNumber part, int threads) {
  const std::optional<InputIndex> index = input == "-" ? std::nullopt : LoadInputIndex(input);
  const TextFacts facts = CheckInput(input, index);
  const std::uint64_t target = PartTarget(facts.size, part.k - 1, part.n);
  PartPlan plan;
  plan.range.endTarget = part.k == part.n ? std::numeric_limits<std::uint64_t>::max()
                                          : PartTarget(facts.size, part.k, part.n);
  if (target > 0) {
    // Search from the nearest known record start before the target.
    IndexEntry from;
    if (index) {
      for (const IndexEntry& entry : index->entries) {
        if (entry.offset > target) break;
        from = entry;
      }
      plan.indexUsed = true;
    }
    BlockReader blocks(input, threads, {}, from.offset);
    RecordStartScanner scanner(from.offset, from.headerLines, target);
    for (std::string_view block = blocks.Next(); !block.empty() && !scanner.Found();
         block = blocks.Next()) {
      (void)scanner.Feed(block);
    }
    plan.bytesScanned = scanner.Offset() - from.offset;
    if (!scanner.Found()) {
      plan.empty = true;
      return plan;
    }
    plan.range.start = scanner.Start();
    plan.range.headerLinesBefore = scanner.HeaderLinesBefore();
  }
  plan.empty = plan.range.start >= plan.range.endTarget;
  return plan;
}

}  // namespace draveth
