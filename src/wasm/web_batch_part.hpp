// The batch scorer of the web page: one piece of an input file, a byte range that a Web Worker
// reads by itself, so that several workers score the pieces of one file at once. A piece
// finds its own records (RecordRange); their numbers in the whole input come from the header
// lines before the piece, which the page adds up from the pieces before as they are counted:
// without a seeded randomized test a piece scores before they are known and numbers its rows
// after. The rows of the pieces, joined in order under one header line, are the bytes of the
// single run. No browser code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/record_cutter.hpp"
#include "batch/record_range.hpp"
#include "batch/result_rows.hpp"
#include "text/line_decoder.hpp"

namespace draveth::web {

// The batch boxes of the page, as typed.
struct BatchForm {
  std::string strandWindow = "10";
  std::string hairpinWindow = "5";
  bool useCisa = true;
  std::string source = "genbank";  // "genbank", "pdb" or "uniprot"
  std::string maxLength = "4000";  // 0: no limit
  bool mrs = false;
  std::string seed;  // empty: clock-seeded shuffles
};

// The job's settings, or the command line's message that refuses them.
struct CheckedBatchForm {
  std::optional<RecordScoring> scoring;
  std::string error;
};
CheckedBatchForm CheckBatchForm(const BatchForm& form);

// The header line of the results file, CR LF included.
std::string ResultsHeaderLine(const RecordScoring& scoring);

// How the first bytes of an input are read: "text" (can be cut into parts), "utf16" (text,
// read as one part), "gzip" (gzip or BGZF: the page decompresses it and hands over the text,
// as one part), "bgzf" (BGZF: gzip blocks the page decompresses one by one, as one part; it needs
// at least 18 bytes to tell). `tail` is the input's last bytes (at least the 28 of BGZF's
// end-of-file marker, or the whole input). Throws TextFileError naming `name` for another
// compression, and for BGZF without its end-of-file marker (a file cut short).
std::string InputKind(std::string_view head, std::string_view tail, const std::string& name);

class BatchPart {
 public:
  // The piece [from, to) of a text named `name` (for messages): the records that start in it
  // (see batch/record_range.hpp), with `headerLinesBefore` header lines before `from` (0 when
  // `from` is 0), or -1 when they are not known yet: its rows are then held until NumberFrom.
  // That is refused (std::invalid_argument) with a seeded randomized test, whose shuffles are
  // drawn from the record numbers. The whole text: the piece from 0 to the end.
  BatchPart(const RecordScoring& scoring, std::string name, std::uint64_t from = 0,
            std::uint64_t to = RecordRange::kToTheEnd, std::int64_t headerLinesBefore = 0);

  // Where the next bytes fed must start (the first time: `from` - 1; later it may move back,
  // see RecordRange::Feed).
  std::uint64_t ReadOffset() const noexcept { return range_.ReadOffset(); }
  // The next bytes, from ReadOffset() on. Scores the records they complete. Returns how many
  // were taken. Throws TextFileError (not text) and RecordOutOfMemoryError.
  std::size_t Feed(std::string_view bytes);
  // The text has ended at ReadOffset().
  void Finish();
  // Every record of the piece has been scored: no more bytes are needed.
  bool Done() const noexcept { return done_; }

  // The header lines whose line starts in the piece, once Counted() (before Done()).
  bool Counted() const noexcept { return range_.Counted(); }
  std::int64_t HeaderLines() const noexcept { return range_.HeaderLines(); }
  // The header lines before the piece, when they were not known: the rows held so far are
  // numbered, and the later ones as they come. Throws RecordOutOfMemoryError, naming its
  // number, for a record that ran out of memory before its number was known.
  void NumberFrom(std::int64_t headerLinesBefore);
  bool Numbered() const noexcept { return numbered_; }

  // The rows made and numbered since the last call (CR LF after each), and notes on records
  // that got the default row although long enough (one per line).
  std::string TakeRows();
  std::string TakeNotes();

  // Records scored so far.
  std::int64_t RecordsScored() const noexcept { return scored_; }

 private:
  void Begin();
  void ScoreReadyRecords();
  // The row and note made (row_, note_) of the record cut `place`-th in the piece: numbered,
  // to be taken; else held.
  void Keep(std::uint64_t place);
  void AppendRow();
  void EndText();

  RecordScoring settings_;
  std::string name_;
  RecordRange range_;
  bool begun_ = false;  // the first record's bytes have come
  bool done_ = false;
  RecordCutter cutter_;
  LineDecoder decoder_;
  const bool knownFromStart_;  // the header lines before the piece were given
  bool numbered_;
  bool dropFirst_ = false;  // the first record cut starts at the text's first header line
  std::uint64_t base_ = 0;  // record number = base_ + records cut in the piece
  std::uint64_t cut_ = 0;
  std::int64_t scored_ = 0;
  std::uint64_t failedAt_ = 0;  // before numbering: the record that ran out of memory (from 1)
  std::size_t failedLength_ = 0;
  std::string record_;
  std::string row_;
  std::string note_;
  std::string rows_;
  std::string notes_;
  // Before numbering: the rows made (numbered from 1 in the piece, without line breaks), each
  // one's end, and the notes with their record's place.
  std::string heldRows_;
  std::vector<std::size_t> heldEnds_;
  std::vector<std::pair<std::uint64_t, std::string>> heldNotes_;
};

}  // namespace draveth::web
