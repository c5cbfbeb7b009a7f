#include "batch/record_cutter.hpp"

#include <algorithm>

#include "batch/header_fields.hpp"

namespace draveth {

namespace {

// Records longer than this are handed on by moving the buffer they stand in.
constexpr std::size_t kMovedRecordBytes = std::size_t{1} << 20;
// A record held up to this size is never counted: only one that grows past it may be over
// the limit of any sensible job, and counting costs a pass over its text.
constexpr std::size_t kTallyFromBytes = std::size_t{8} << 20;
// A streaming record (see StreamLongRecords) gives its text away in steps of kStreamStepBytes,
// keeping the last kHeldBackBytes: a title removal starts at the letter before a "C_" and the
// phrase "COMPLETE" stands before its blank, both within a few dozen bytes of a "_" or " "
// however short the lines.
constexpr std::size_t kStreamStepBytes = std::size_t{256} << 10;
constexpr std::size_t kHeldBackBytes = 256;

// The text of many records from that of one: the CR LF that ends each line taken out.
void AddGlued(SequenceTally& tally, std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find("\r\n", at), text.size());
    tally.Add(text.substr(at, end - at));
    at = end + 2;
  }
}

}  // namespace

void RecordCutter::AddLine(std::string_view line) {
  if (line.find('>') != std::string_view::npos) {
    AddHeaderLine(line);
  } else {
    AddSequenceBytes(line, true);
  }
}

void RecordCutter::AddHeaderLine(std::string_view line) {
  ++headerLines_;
  if (tally_ && headerLines_ == 1) {
    // What stood before the first header goes with it: no record counts it.
    tally_.reset();
  }
  if (!many_) {
    if (headerLines_ < 2) {
      // Still possibly the single-record form: the line and CR LF.
      cut_.append(line);
      cut_.append("\r\n");
      return;
    }
    ManyRecords();
  }
  // The first header line of this cutter opens its first record; every later one the next.
  if (headerLines_ > 1) EndCurrentRecord();
  cut_.append(line);
  cut_.push_back('\n');
}

void RecordCutter::AddSequenceBytes(std::string_view bytes, bool lineEnds) {
  const bool breaks = !many_ && lineEnds;  // the one-record form ends each line with CR LF
  if (tally_) {
    tally_->Add(bytes);
    if (lineEnds) tally_->EndLine();
  }
  if (!tally_ || (tally_->textKept && !(inPieces_ && piecesTextLetGo_))) {
    cut_.append(bytes);
    if (breaks) cut_.append("\r\n");
  }
  if (tally_) {
    LetTextGoWhenOverLimit();
  } else if (sink_) {
    StreamSettledText();
  } else if (tallyLimit_ > 0 && PendingBytes() >= kTallyFromBytes &&
             static_cast<std::int64_t>(PendingBytes()) > tallyLimit_) {
    // Text of no more bytes than the limit holds no more residues: the count could not let
    // it go yet. A job without a limit (its largest value) counts no record under 2 GB.
    StartTally();
  } else if (makeSink_ && PendingBytes() >= streamFromBytes_ &&
             (tallyLimit_ == 0 || static_cast<std::int64_t>(PendingBytes()) <= tallyLimit_) &&
             StartStream()) {
    // Only a record that may still be within the limit: one surely over it is counted.
    StreamSettledText();
  }
}

// Text before a record's first header line may still go with a header (no record counts
// it): only a record whose header line has come streams, from its sequence text on.
bool RecordCutter::StartStream() {
  if (headerLines_ == 0 || (inPieces_ && piecesHeader_)) return false;
  const std::string_view pending = std::string_view(cut_).substr(currentStart_);
  if (pending.find('>') == std::string_view::npos) return false;
  streamFrom_ = currentStart_ + FindHeaderLine(pending).sequenceStart;
  streamScanned_ = streamFrom_;
  streamHeld_ = false;
  piecesStreamed_ = false;
  sink_ = makeSink_();
  return true;
}

void RecordCutter::StreamSettledText() {
  if (streamHeld_) return;
  const std::size_t end = cut_.size();
  const std::string_view fresh = std::string_view(cut_).substr(streamScanned_);
  if (fresh.find('_') != std::string_view::npos || fresh.find(' ') != std::string_view::npos) {
    streamHeld_ = true;
    return;
  }
  streamScanned_ = end;
  if (end - streamFrom_ < kStreamStepBytes + kHeldBackBytes) return;
  std::size_t until = end - kHeldBackBytes;
  if (cut_[until] == '\n' && cut_[until - 1] == '\r') --until;  // a line break stays whole
  GiveAway(until);
}

// The text from streamFrom_ to `until` goes to the sink and leaves cut_. A line arriving in
// pieces may still prove a header line, whose bytes belong to no record: the sink marks its
// start, to forget them then (TakeBackPieces).
void RecordCutter::GiveAway(std::size_t until) {
  const std::size_t from = streamFrom_;
  const std::string_view text = std::string_view(cut_).substr(from, until - from);
  if (inPieces_ && !piecesHeader_ && !piecesStreamed_ && piecesStart_ < until) {
    const std::size_t before = piecesStart_ - from;
    sink_->Add(text.substr(0, before));
    sink_->Mark();
    sink_->Add(text.substr(before));
    piecesStreamed_ = true;
  } else {
    sink_->Add(text);
  }
  cut_.erase(from, until - from);
  streamScanned_ -= until - from;
  if (inPieces_) piecesStart_ = piecesStart_ >= until ? piecesStart_ - (until - from) : from;
}

// Counting starts on the record held so far; a line arriving in pieces is counted apart from
// its start on, so that a ">" in it can still take it back.
void RecordCutter::StartTally() {
  if (inPieces_ && piecesHeader_) return;  // its header line has not ended yet
  const std::string_view pending = std::string_view(cut_).substr(currentStart_);
  const std::size_t complete = inPieces_ ? piecesStart_ - currentStart_ : pending.size();
  Tally tally;
  std::size_t sequenceStart = 0;
  if (headerLines_ == 0) {
    tally.header = std::string(kNoFastaDescriptor);
  } else {
    HeaderLine line = FindHeaderLine(pending.substr(0, complete));
    tally.header = std::move(line.header);
    sequenceStart = line.sequenceStart;
  }
  const std::string_view sequence = pending.substr(sequenceStart, complete - sequenceStart);
  if (many_) {
    tally.glued.Add(sequence);
  } else {
    AddGlued(tally.glued, sequence);
    tally.withBreaks.emplace();
    tally.withBreaks->Add(sequence);
  }
  if (inPieces_) {
    beforePieces_ = tally;
    tally.Add(pending.substr(complete));
  }
  tally_ = std::move(tally);
  LetTextGoWhenOverLimit();
}

// A record surely over the limit needs only its count: its text is let go. Within a line
// arriving in pieces, the line's own bytes can go first: if a ">" makes it a header line they
// belong to no record, and if not the record is over the limit.
void RecordCutter::LetTextGoWhenOverLimit() {
  if (!tally_->textKept) return;
  const Tally& settled = inPieces_ && beforePieces_ ? *beforePieces_ : *tally_;
  if (settled.SurelyKept() > tallyLimit_) {
    cut_.resize(currentStart_);
    tally_->textKept = false;
    if (beforePieces_) beforePieces_->textKept = false;
    if (inPieces_) piecesStart_ = cut_.size();
  } else if (inPieces_ && !piecesTextLetGo_ && tally_->SurelyKept() > tallyLimit_) {
    cut_.resize(piecesStart_);
    piecesTextLetGo_ = true;
  }
}

void RecordCutter::AddLinePiece(std::string_view bytes, PieceEnd end, bool validUtf8) {
  if (end == PieceEnd::kDropped) {
    DropPieces();
    return;
  }
  if (!inPieces_) {
    inPieces_ = true;
    piecesHeader_ = false;
    piecesTextLetGo_ = false;
    piecesStart_ = cut_.size();
    if (tally_) beforePieces_ = *tally_;
  }
  if (!piecesHeader_) {
    const std::size_t gt = bytes.find('>');
    if (gt == std::string_view::npos) {
      AddSequenceBytes(bytes, false);
      if (end == PieceEnd::kLineEnd) EndSequencePieces();
      return;
    }
    // A header line: what it holds before its ">" belongs to no record.
    TakeBackPieces();
    piecesHeader_ = true;
    bytes.remove_prefix(gt);
    if (!stretches_) stretches_ = std::make_shared<HeaderStretches>();
    headerPieces_.emplace(stretches_);
  }
  headerPieces_->Add(bytes);
  if (end == PieceEnd::kLineEnd) EndHeaderPieces(validUtf8);
}

// The line's bytes so far leave the text and the count (and the sink, when some of them
// went there).
void RecordCutter::TakeBackPieces() {
  cut_.resize(piecesStart_);
  if (beforePieces_) tally_ = std::move(beforePieces_);
  beforePieces_.reset();
  if (piecesStreamed_) sink_->BackToMark();
  piecesStreamed_ = false;
  streamScanned_ = std::min(streamScanned_, cut_.size());
}

void RecordCutter::DropPieces() {
  TakeBackPieces();
  headerPieces_.reset();
  inPieces_ = false;
}

void RecordCutter::EndSequencePieces() {
  if (tally_) tally_->EndLine();
  if (!many_ && (!tally_ || (tally_->textKept && !piecesTextLetGo_))) cut_.append("\r\n");
  inPieces_ = false;
  beforePieces_.reset();
  piecesStreamed_ = false;
  if (tally_) LetTextGoWhenOverLimit();
}

void RecordCutter::EndHeaderPieces(bool validUtf8) {
  HeaderSkeleton::Result header = headerPieces_->Finish(validUtf8);
  headerPieces_.reset();
  inPieces_ = false;
  beforePieces_.reset();
  header.header.insert(0, 1, '>');
  AddHeaderLine(header.header);
  currentSkeleton_ = header.skeleton;
}

void RecordCutter::EndCurrentRecord() {
  if (tally_ && !tally_->textKept) {
    const bool glued = many_ || !tally_->withBreaks;
    const std::int64_t length =
        glued ? tally_->glued.CleanedLength() : tally_->withBreaks->CleanedLength();
    ready_.push_back({cut_.size(), 0, length, currentSkeleton_});
    talliedHeaders_.push_back(std::move(tally_->header));
  } else {
    ready_.push_back(
        {currentStart_, cut_.size() - currentStart_, -1, currentSkeleton_, sink_ != nullptr});
    if (sink_) readySinks_.push_back(std::move(sink_));
  }
  streamHeld_ = false;
  piecesStreamed_ = false;
  tally_.reset();
  currentSkeleton_ = false;
  currentStart_ = cut_.size();
}

// The record so far holds its lines each ended by CR LF (no line holds a CR LF of its own):
// rebuild it by the many-records rule, a header line followed by LF, other lines glued.
void RecordCutter::ManyRecords() {
  if (many_) return;
  many_ = true;
  if (tally_) tally_->withBreaks.reset();
  std::string first;
  first.reserve(PendingBytes());
  std::string_view rest = std::string_view(cut_).substr(currentStart_);
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    first.append(line);
    if (line.find('>') != std::string_view::npos) first.push_back('\n');
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
  }
  cut_.replace(currentStart_, std::string::npos, first);
  if (sink_) {
    // The header line now ends with LF and the text after it is glued: taking the line
    // breaks out brings no "_" or " ".
    streamFrom_ = currentStart_ + FindHeaderLine(first).sequenceStart;
    streamScanned_ = cut_.size();
  }
}

void RecordCutter::Finish() {
  if (finished_) return;
  finished_ = true;
  EndCurrentRecord();
}

bool RecordCutter::TakeRecord(std::string& record) {
  if (nextReady_ == ready_.size()) return false;
  const Ready next = ready_[nextReady_++];
  takenTally_ = next.tallied;
  takenSkeleton_ = next.skeletonHeader;
  takenSink_.reset();
  if (next.streamed) {
    takenSink_ = std::move(readySinks_.front());
    readySinks_.pop_front();
  }
  if (next.tallied >= 0) {
    record = std::move(talliedHeaders_.front());
    talliedHeaders_.pop_front();
  } else if (next.length > kMovedRecordBytes && next.start == 0) {
    MoveOutFront(record, next.length);
  } else {
    record.assign(cut_, next.start, next.length);
  }
  if (nextReady_ == ready_.size()) {
    // All taken: the record being cut moves to the front (it is short then, as the
    // caller takes the records of every block before the next block is cut).
    ShiftFront(currentStart_);
    ready_.clear();
    nextReady_ = 0;
  }
  return true;
}

// The first `length` bytes of cut_ become `record`; cut_ keeps only what follows them.
void RecordCutter::MoveOutFront(std::string& record, std::size_t length) {
  std::string rest = cut_.substr(length);
  record.swap(cut_);
  record.resize(length);
  cut_ = std::move(rest);
  for (std::size_t i = nextReady_; i < ready_.size(); ++i) ready_[i].start -= length;
  currentStart_ -= length;
  if (inPieces_) piecesStart_ -= length;
  if (sink_) {
    streamFrom_ -= length;
    streamScanned_ -= length;
  }
}

void RecordCutter::ShiftFront(std::size_t bytes) {
  cut_.erase(0, bytes);
  currentStart_ -= bytes;
  if (inPieces_) piecesStart_ -= bytes;
  if (sink_) {
    streamFrom_ -= bytes;
    streamScanned_ -= bytes;
  }
}

}  // namespace draveth
