// Record splitting as the lines arrive: the same record texts as SplitRecords, for an input
// of any size, with only the records of the latest block in memory. No Qt, no I/O.
//
// The rule of an input with at most one header line (one record: the whole text, every line
// ended by CR LF) cannot be decided before a second header line or the end: until then the
// first record is kept in that form, and turned into the other when a second header arrives.
//
// Records are cut back to back into one buffer that is reused for the whole input, and
// copied out into the caller's reused string: no allocation per record once the buffers have
// grown to the input's usual sizes.
//
// A record the job will not score because it is longer than its limit need not be held: once
// a record has grown large, its sequence text is also counted as it arrives (SequenceTally),
// and as soon as that count shows it over the limit its text is let go. Such a record comes
// out as its header and its cleaned length (TalliedLength). Lines too long to hold arrive in
// pieces (AddLinePiece), so that memory stays flat for any record over the limit; a header
// line among them is kept as a skeleton (TakenHeaderIsSkeleton).
//
// A record the job may score need not be held whole either when it is scored as it streams
// (StreamLongRecords): once it has grown large, the settled part of its sequence text goes to
// a sink as it arrives and leaves memory. Settled is the text before the last few hundred
// bytes while no "_" and no " " has come: every accession title holds a "C_" and every phrase
// that ends one holds a blank, so no title removal reaches back into text before them. From
// the first "_" or " " on the record's text is kept, as without streaming.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/header_skeleton.hpp"
#include "batch/sequence_sink.hpp"
#include "batch/sequence_tally.hpp"
#include "text/line_decoder.hpp"

namespace draveth {

class RecordCutter {
 public:
  // The next input line, without its line break.
  void AddLine(std::string_view line);
  using PieceEnd = LineDecoder::PieceEnd;
  // The next piece of a line that arrives in pieces, raw; with kLineEnd, whether the whole
  // line is UTF-8 (else it is Windows-1252). A line in pieces is not held whole unless it is
  // a header line (a header is always kept) or the record may still be scored.
  void AddLinePiece(std::string_view bytes, PieceEnd end, bool validUtf8);
  // Records whose cleaned sequence is longer than `residues` are counted, not kept (> 0).
  void TallyRecordsLongerThan(std::int64_t residues) { tallyLimit_ = residues; }
  // The input is known to hold at least two header lines, although fewer may reach this
  // cutter (a part of a larger input): the many-records rule applies from here on, also to
  // what has been cut so far.
  void ManyRecords();
  // No more lines: the last record is ready.
  void Finish();
  // The next finished record, in input order, into `record` (whose storage is reused); false
  // when none is ready. A record over a megabyte is moved instead of copied: a huge record is
  // never held twice. For a record that was counted, not kept, `record` is its header (as
  // FindHeaderLine gives it) and TalliedLength its cleaned length.
  bool TakeRecord(std::string& record);
  // The cleaned length of the record last taken when it was counted, not kept; else -1.
  std::int64_t TalliedLength() const noexcept { return takenTally_; }
  // The header of the record last taken is a skeleton (a header line too long to hold, see
  // header_skeleton.hpp): its fields need ExpandHeaderTokens with Stretches().
  bool TakenHeaderIsSkeleton() const noexcept { return takenSkeleton_; }
  // Where the skeleton headers' stretches are; null before the first one. Lives as long as
  // this cutter.
  const HeaderStretches* Stretches() const noexcept { return stretches_.get(); }
  // Lines holding ">" so far (CountRecords of the lines so far).
  std::int64_t HeaderLines() const noexcept { return headerLines_; }
  // Bytes of the record being cut (to bound what is held in memory).
  std::size_t PendingBytes() const noexcept { return cut_.size() - currentStart_; }
  // Records with a header whose text grows past `fromBytes` (>= 1 MiB but for tests), unless
  // counted (they are over the limit), stream: each gets a sink from `make`, which receives
  // the settled part of its sequence text (see above). Such a record comes out of TakeRecord
  // as its header line and the rest of its text, and TakenStream gives its sink. Call before
  // the first line.
  void StreamLongRecords(SequenceSinkMaker make, std::size_t fromBytes = kStreamFromBytes) {
    makeSink_ = std::move(make);
    streamFromBytes_ = fromBytes;
  }
  // A streaming record is scored on the reading stage while reading waits: records smaller
  // than this are held and scored beside each other (50 records of 4 MB on 8 threads: 1.0 s
  // held, 2.3 s streamed from 1 MiB on).
  static constexpr std::size_t kStreamFromBytes = std::size_t{8} << 20;
  // The sink of the record last taken when it streamed (once); else null.
  std::unique_ptr<SequenceTextSink> TakenStream() noexcept { return std::move(takenSink_); }

 private:
  // The count of the record being cut: its header, and its sequence text counted in the form
  // of many records (lines glued) and, while that may still be the rule, of one (CR LF ends).
  struct Tally {
    std::string header;
    SequenceTally glued;
    std::optional<SequenceTally> withBreaks;
    bool textKept = true;  // the record's text is still in cut_

    void Add(std::string_view bytes) {
      glued.Add(bytes);
      if (withBreaks) withBreaks->Add(bytes);
    }
    // A line of the sequence text ends (the one-record form ends it with CR LF).
    void EndLine() {
      if (withBreaks) withBreaks->Add("\r\n");
    }
    // Residues kept whichever form the record takes.
    std::int64_t SurelyKept() const {
      return withBreaks ? std::min(withBreaks->SurelyKept(), glued.SurelyKept())
                        : glued.SurelyKept();
    }
  };
  struct Ready {
    std::size_t start = 0;
    std::size_t length = 0;
    std::int64_t tallied = -1;
    bool skeletonHeader = false;
    bool streamed = false;  // its sink is next in readySinks_
  };

  void AddHeaderLine(std::string_view line);
  void AddSequenceBytes(std::string_view bytes, bool lineEnds);
  void StartTally();
  void LetTextGoWhenOverLimit();
  void EndCurrentRecord();
  void MoveOutFront(std::string& record, std::size_t length);
  void TakeBackPieces();
  void DropPieces();
  void EndSequencePieces();
  void EndHeaderPieces(bool validUtf8);
  void ShiftFront(std::size_t bytes);
  void StreamSettledText();
  bool StartStream();
  void GiveAway(std::size_t until);

  std::int64_t headerLines_ = 0;
  bool many_ = false;
  bool finished_ = false;
  // Finished records, then the one being cut (from currentStart_ on).
  std::string cut_;
  std::size_t currentStart_ = 0;
  std::vector<Ready> ready_;
  std::size_t nextReady_ = 0;
  std::deque<std::string> talliedHeaders_;  // of the tallied records in ready_, in order
  std::int64_t takenTally_ = -1;
  bool takenSkeleton_ = false;
  bool currentSkeleton_ = false;  // the record being cut has a skeleton header
  std::shared_ptr<HeaderStretches> stretches_;
  std::optional<HeaderSkeleton> headerPieces_;  // a header line arriving in pieces

  std::int64_t tallyLimit_ = 0;  // 0: every record is kept
  std::optional<Tally> tally_;
  // A line arriving in pieces: where it starts in cut_, whether a ">" made it a header line,
  // and the count as it stood at its start (a header line's bytes before the ">" belong to
  // no record).
  bool inPieces_ = false;
  bool piecesHeader_ = false;
  bool piecesTextLetGo_ = false;  // the line's bytes are counted only
  std::size_t piecesStart_ = 0;
  std::optional<Tally> beforePieces_;

  // Streaming (StreamLongRecords): the sink of the record being cut while it streams, where
  // its text not yet given away starts in cut_, how far that text is known to hold no "_" or
  // " ", and whether one has come (the rest is kept).
  SequenceSinkMaker makeSink_;
  std::size_t streamFromBytes_ = kStreamFromBytes;
  std::unique_ptr<SequenceTextSink> sink_;
  std::size_t streamFrom_ = 0;
  std::size_t streamScanned_ = 0;
  bool streamHeld_ = false;
  // The line arriving in pieces began in text already given away: the sink holds a mark at
  // its start, and piecesStart_ stands at streamFrom_.
  bool piecesStreamed_ = false;
  std::deque<std::unique_ptr<SequenceTextSink>> readySinks_;  // of the streamed records in ready_
  std::unique_ptr<SequenceTextSink> takenSink_;
};

}  // namespace draveth
