#include "wasm/web_batch_part.hpp"

#include <memory>
#include <stdexcept>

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

BatchPart::BatchPart(const RecordScoring& scoring, std::string name, std::uint64_t from,
                     std::uint64_t to, std::int64_t headerLinesBefore)
    : settings_(scoring),
      name_(std::move(name)),
      range_(from, to, headerLinesBefore),
      decoder_([this](std::string_view line) { cutter_.AddLine(line); }),
      knownFromStart_(from == 0 || headerLinesBefore >= 0),
      numbered_(knownFromStart_) {
  if (!numbered_ && settings_.mrsSeed) {
    throw std::invalid_argument("a seeded randomized test needs the records' numbers first");
  }
  // As the command line's job does: a record over the limit is only counted, a long one
  // within it is scored as it streams, and a long line arrives in pieces, so that none of
  // them is held whole in the page's memory.
  ReadLongRecordsFor(cutter_, settings_);
  decoder_.SetPieceSink([this](std::string_view bytes, LineDecoder::PieceEnd end,
                               bool validUtf8) { cutter_.AddLinePiece(bytes, end, validUtf8); },
                        kLongLinePieceBytes);
}

// The first record's first bytes have come: where it starts tells how to read them.
void BatchPart::Begin() {
  begun_ = true;
  if (range_.FirstStart() > 0) {
    // Inside the text: no byte-order mark here, and the text holds more than one record.
    decoder_.StartInside(range_.FirstStart());
    cutter_.ManyRecords();
  }
  // Without the header lines before the piece (the range guessed one), the rows are numbered
  // from 1 in the piece until NumberFrom sets the base.
  if (knownFromStart_) base_ = static_cast<std::uint64_t>(range_.RecordsBefore());
}

std::size_t BatchPart::Feed(std::string_view bytes) {
  if (done_ || bytes.empty()) return 0;
  std::size_t taken = 0;
  try {
    taken = range_.Feed(bytes, [this](std::string_view text) {
      if (!begun_) Begin();
      decoder_.Feed(text);
    });
  } catch (const NotTextError& error) {
    throw TextFileError(name_, error.what(), false);
  }
  ScoreReadyRecords();
  if (!done_ && range_.Ended()) {
    if (!range_.HasRecords()) {
      done_ = true;
    } else {
      // The next piece's first record starts on the line begun: it is not this piece's, and
      // the text is not one record.
      decoder_.DropPartialLine();
      cutter_.ManyRecords();
      EndText();
    }
  }
  return taken;
}

void BatchPart::Finish() {
  if (done_) return;
  range_.EndOfText();
  if (!range_.HasRecords()) {
    done_ = true;
    return;
  }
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
  while (failedAt_ == 0 && cutter_.TakeRecord(record_)) {
    const std::uint64_t place = ++cut_;
    const std::unique_ptr<SequenceTextSink> stream = cutter_.TakenStream();
    if (dropFirst_ && place == 1) continue;
    const HeaderStretches* stretches =
        cutter_.TakenHeaderIsSkeleton() ? cutter_.Stretches() : nullptr;
    try {
      BuildCutRecordRowInto(base_ + place, record_, stream.get(), cutter_.TalliedLength(),
                            settings_, row_, note_, stretches);
    } catch (const RecordOutOfMemoryError& error) {
      if (numbered_) throw;
      // Its message names its number: it waits for NumberFrom, and the piece ends here.
      failedAt_ = place;
      failedLength_ = error.Length();
      done_ = true;
      return;
    }
    Keep(place);
    ++scored_;
  }
}

void BatchPart::Keep(std::uint64_t place) {
  if (numbered_) {
    AppendRow();
    return;
  }
  heldRows_ += row_;
  heldEnds_.push_back(heldRows_.size());
  if (!note_.empty()) heldNotes_.emplace_back(place, note_);
}

void BatchPart::AppendRow() {
  rows_ += row_;
  rows_ += "\r\n";
  if (!note_.empty()) {
    notes_ += note_;
    notes_ += '\n';
  }
}

void BatchPart::NumberFrom(std::int64_t headerLinesBefore) {
  if (numbered_) return;
  numbered_ = true;
  base_ = static_cast<std::uint64_t>(headerLinesBefore);
  // With none before, the piece's first header line is the text's first one: no record
  // starts there (its text belongs to record 1, another piece's).
  dropFirst_ = headerLinesBefore == 0;
  std::size_t rowStart = 0;
  std::size_t nextNote = 0;
  for (std::size_t i = 0; i < heldEnds_.size(); ++i) {
    const std::uint64_t place = i + 1;
    row_.assign(heldRows_, rowStart, heldEnds_[i] - rowStart);
    rowStart = heldEnds_[i];
    note_.clear();
    if (nextNote < heldNotes_.size() && heldNotes_[nextNote].first == place) {
      note_ = std::move(heldNotes_[nextNote++].second);
    }
    if (dropFirst_ && place == 1) {
      --scored_;
      continue;
    }
    RenumberRow(place, base_ + place, row_, note_);
    AppendRow();
  }
  heldRows_ = std::string();
  heldEnds_ = std::vector<std::size_t>();
  heldNotes_.clear();
  if (failedAt_ != 0) throw RecordOutOfMemoryError(base_ + failedAt_, failedLength_);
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
