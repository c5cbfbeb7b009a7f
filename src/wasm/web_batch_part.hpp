// The batch scorer of the web page: one piece of an input file scored from bytes that the
// page pushes in, so that several Web Workers score the pieces of one file at once. The page
// cuts the text at record starts (ChunkCutter, batch/record_chunks.hpp) and tells each piece
// where it starts and how many records lie before it; a piece cuts and scores its records
// with their numbers in the whole input. The rows of the pieces, joined in order under one
// header line, are the bytes of the single run. No browser code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "batch/record_cutter.hpp"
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
  // The piece of a text named `name` (for messages) that starts at byte `start`, a record
  // start (0, or the start of a line holding a ">" that is not the text's first such line),
  // with `recordsBefore` records before it. The whole text is the piece from 0 with none.
  BatchPart(const RecordScoring& scoring, std::string name, std::uint64_t start = 0,
            std::int64_t recordsBefore = 0);

  bool Done() const noexcept { return done_; }

  // The next bytes of the piece. Scores the records they complete. Throws TextFileError (not
  // text) and RecordOutOfMemoryError.
  void Feed(std::string_view bytes);
  // The piece ends where the next record starts: the bytes fed end at that record's line
  // start, or inside that line before its ">" (such bytes are dropped).
  void EndAtRecordStart();
  // The text has ended.
  void Finish();

  // The rows made since the last call (CR LF after each), and notes on records that got the
  // default row although long enough (one per line).
  std::string TakeRows();
  std::string TakeNotes();

  // Records scored so far.
  std::int64_t RecordsScored() const noexcept { return scored_; }

 private:
  void ScoreReadyRecords();
  void EndText();

  RecordScoring settings_;
  std::string name_;
  bool done_ = false;
  RecordCutter cutter_;
  LineDecoder decoder_;
  std::uint64_t recordNumber_ = 0;  // of the last record cut
  std::int64_t scored_ = 0;
  std::string record_;
  std::string row_;
  std::string note_;
  std::string rows_;
  std::string notes_;
};

}  // namespace draveth::web
