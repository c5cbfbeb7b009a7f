#include "wasm/web_batch_part.hpp"

#include <memory>

#include "batch/batch_settings.hpp"
#include "batch/streamed_record.hpp"
#include "cli/number_options.hpp"
#include "text/compressed_formats.hpp"
#include "text/file_error.hpp"
#include "text/text_ops.hpp"

namespace draveth::web {

namespace {

HeaderStyle HeaderStyleNamed(std::string_view name) {
  if (name == "pdb") return HeaderStyle::ProteinDataBank;
  if (name == "uniprot") return HeaderStyle::UniProt;
  return HeaderStyle::GenBank;
}

bool StartsWithUtf16Mark(std::string_view head) {
  return head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
}

// BGZF's first block: a gzip member with an extra field whose first subfield is "BC" of two
// bytes (the block's size).
bool IsBgzfHead(std::string_view head) {
  return head.size() >= 18 && (static_cast<unsigned char>(head[3]) & 4) != 0 &&
         head.substr(12, 4) == std::string_view("BC\x02\x00", 4);
}

}  // namespace

CheckedBatchForm CheckBatchForm(const BatchForm& form) {
  CheckedBatchForm checked;
  // The same checks and texts as `draveth batch`, the box's name where it names an option.
  const std::int32_t w = ReadWholeNumber(form.strandWindow, 0);
  if (!StrandWindowValid(w)) {
    checked.error = kStrandWindowInvalid;
    return checked;
  }
  const std::optional<std::int32_t> h = ParseWholeNumber(form.hairpinWindow);
  if (!h) {
    checked.error = cli::NumberRefusal(
        "Hairpin window", std::to_string(-w) + " to " + std::to_string(w - 3), form.hairpinWindow);
    return checked;
  }
  if (!HairpinWindowValid(*h, w)) {
    checked.error = kHairpinWindowInvalid;
    return checked;
  }
  const auto limit = LengthLimitFromText(form.maxLength);
  if (!limit) {
    checked.error = kLengthLimitInvalid;
    return checked;
  }
  if (*limit < 0) {
    checked.error =
        cli::NumberRefusal("Length limit", "0 (no limit) to 2147483647", form.maxLength);
    return checked;
  }
  RecordScoring scoring;
  scoring.scoring = ScoringSettings{w, *h, form.useCisa};
  scoring.performMrs = form.mrs;
  scoring.headerStyle = HeaderStyleNamed(form.source);
  scoring.maxLength = *limit;
  if (form.mrs && !form.seed.empty()) {
    scoring.mrsSeed = ParseWholeNumber<std::uint64_t>(form.seed);
    if (!scoring.mrsSeed) {
      checked.error = cli::NumberRefusal("Seed", cli::kSeedRange, form.seed);
      return checked;
    }
  }
  checked.scoring = scoring;
  return checked;
}

std::string ResultsHeaderLine(const RecordScoring& scoring) {
  return std::string(scoring.performMrs ? kResultsHeaderMrs : kResultsHeader) + "\r\n";
}

std::string InputKind(std::string_view head, std::string_view tail, const std::string& name) {
  if (const char* foreign = ForeignFormatOf(head)) {
    throw TextFileError(name, ForeignFormatReason(foreign), false);
  }
  if (head.starts_with(kGzipMagic) && IsBgzfHead(head)) {
    if (!tail.ends_with(kBgzfEndMarker)) throw TextFileError(name, kBgzfTruncatedReason, false);
    return "bgzf";
  }
  if (head.starts_with(kGzipMagic)) return "gzip";
  if (StartsWithUtf16Mark(head)) return "utf16";
  return "text";
}

BatchPart::BatchPart(const RecordScoring& scoring, std::string name, std::uint64_t start,
                     std::int64_t recordsBefore)
    : settings_(scoring),
      name_(std::move(name)),
      decoder_([this](std::string_view line) { cutter_.AddLine(line); }),
      recordNumber_(static_cast<std::uint64_t>(recordsBefore)) {
  // As the command line's job does: a record over the limit is only counted, and a long one
  // within it is scored as it streams, so that neither is held whole in the page's memory.
  ReadLongRecordsFor(cutter_, settings_);
  if (start > 0) {
    // Inside the text: no byte-order mark here, and the text holds more than one record.
    decoder_.StartInside(start);
    cutter_.ManyRecords();
  }
}

void BatchPart::Feed(std::string_view bytes) {
  if (done_ || bytes.empty()) return;
  try {
    decoder_.Feed(bytes);
  } catch (const NotTextError& error) {
    throw TextFileError(name_, error.what(), false);
  }
  ScoreReadyRecords();
}

void BatchPart::EndAtRecordStart() {
  if (done_) return;
  // The next record's start line, begun here, is not this piece's.
  decoder_.DropPartialLine();
  cutter_.ManyRecords();
  EndText();
}

void BatchPart::Finish() {
  if (done_) return;
  EndText();
}

void BatchPart::EndText() {
  try {
    decoder_.Finish();
  } catch (const NotTextError& error) {
    throw TextFileError(name_, error.what(), false);
  }
  cutter_.Finish();
  ScoreReadyRecords();
  done_ = true;
}

void BatchPart::ScoreReadyRecords() {
  while (cutter_.TakeRecord(record_)) {
    ++recordNumber_;
    const std::unique_ptr<SequenceTextSink> stream = cutter_.TakenStream();
    BuildCutRecordRowInto(recordNumber_, record_, stream.get(), cutter_.TalliedLength(), settings_,
                          row_, note_);
    rows_ += row_;
    rows_ += "\r\n";
    if (!note_.empty()) {
      notes_ += note_;
      notes_ += '\n';
    }
    ++scored_;
  }
}

std::string BatchPart::TakeRows() {
  std::string rows;
  rows.swap(rows_);
  return rows;
}

std::string BatchPart::TakeNotes() {
  std::string notes;
  notes.swap(notes_);
  return notes;
}

}  // namespace draveth::web
