// The batch scorer of the web page: one part of an input file scored from bytes that the
// page pushes in, so that several Web Workers score the parts of one file at once. Each part
// is what `draveth batch --shard K/N` scores without an index: it reads the text from the
// start to find its first record (only looking for header lines, which is quick), then cuts
// and scores its own records with their numbers in the whole input. The rows of parts 1..N,
// joined in order under one header line, are the bytes of the single run. No browser code.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "batch/record_cutter.hpp"
#include "batch/record_starts.hpp"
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
  // Part `index` (0-based) of `count` of a text of `size` bytes named `name` (for messages).
  // `count` 1 is the whole input, whose size need not be known.
  BatchPart(const RecordScoring& scoring, std::string name, std::uint64_t size, int index,
            int count);

  // Where the next bytes are to come from (a text offset); the page hands over the bytes
  // from there on, in blocks of any size, until Done().
  std::uint64_t NextOffset() const noexcept { return next_; }
  // Where this part's range of the text ends (the next part's cut target, or the size): the
  // part needs bytes past it only to finish its last record. A hint for how much to read.
  std::uint64_t RangeEnd() const;
  bool Done() const noexcept { return done_; }

  // The next bytes of the text, from NextOffset(). Scores the records they complete. Throws
  // TextFileError (not text) and RecordOutOfMemoryError.
  void Feed(std::string_view bytes);
  // The text has ended.
  void Finish();

  // The rows made since the last call (CR LF after each), and notes on records that got the
  // default row although long enough (one per line).
  std::string TakeRows();
  std::string TakeNotes();

  // Records scored so far; the number of the first record of the part (valid once scoring).
  std::int64_t RecordsScored() const noexcept { return scored_; }
  bool Scoring() const noexcept { return scoring_; }

 private:
  void StartScoring(std::uint64_t start, std::int64_t headerLinesBefore);
  void ScoreReadyRecords();
  void EndText();

  RecordScoring settings_;
  std::string name_;
  std::uint64_t size_;
  int index_;
  int count_;
  std::uint64_t next_ = 0;
  bool done_ = false;
  bool scoring_ = false;
  std::unique_ptr<RecordStartScanner> startScan_;  // finds the part's first record
  std::unique_ptr<RecordStartScanner> partEnd_;    // finds the next part's first record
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
