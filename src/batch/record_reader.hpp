// The records of a batch job's input, cut as the input is read: from a file (plain, gzip or
// BGZF, read in blocks, see text/block_reader.hpp) or from lines held in memory (the batch
// window's input box). Both go through the same line decoding and RecordCutter, so they give
// the same record texts as SplitRecords. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/record_cutter.hpp"
#include "batch/record_starts.hpp"
#include "text/block_reader.hpp"
#include "text/line_decoder.hpp"

namespace draveth {

// A part of an input file: see RecordReader's constructor.
struct RecordReaderPart {
  std::uint64_t start = 0;             // a record start in the text
  std::uint64_t endTarget = 0;         // UINT64_MAX: to the end
  std::int64_t headerLinesBefore = 0;  // header lines before `start`
};

class RecordReader {
 public:
  // Opens the file `path` ("-" is standard input); `threads` decompress BGZF; `cancelled`
  // lets a cancel end the wait for a stream's data (see InputSource) and ends the records
  // between blocks (a cancel while a huge record is read). Throws TextFileError naming the
  // file.
  RecordReader(const std::string& path, int threads, ReadCancelled cancelled = {});
  // Reads only the records of one part of the file `path` (a regular file, plain or BGZF):
  // those that start in [start, the first record start at or after `endTarget`), see
  // record_starts.hpp. `start` must be a record start; the input as a whole is taken to hold
  // more records than the part whenever the part is not the whole input. Throws TextFileError.
  using Part = RecordReaderPart;
  RecordReader(const std::string& path, int threads, const Part& part,
               ReadCancelled cancelled = {});
  // Reads `lines` (without line breaks).
  // A reader with no records at all (a part that holds none).
  static std::unique_ptr<RecordReader> NoRecords();
  explicit RecordReader(std::vector<std::string> lines);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;

  // The next record text into `record`; false after the last one. Every input has at least
  // one record. Throws TextFileError naming the file: a read error, an input that is not
  // text, a corrupt or truncated compressed file.
  bool Next(std::string& record);
  // Records whose cleaned sequence is longer than `residues` (> 0) may come out counted, not
  // kept: `record` is then the header and TalliedLength the cleaned length (see RecordCutter).
  // Call before the first Next.
  void TallyRecordsLongerThan(std::int64_t residues) { cutter_.TallyRecordsLongerThan(residues); }
  // The cleaned length of the record last read when it was counted, not kept; else -1.
  std::int64_t TalliedLength() const noexcept { return cutter_.TalliedLength(); }
  // The header of the record last read is a skeleton, see RecordCutter.
  bool HeaderIsSkeleton() const noexcept { return cutter_.TakenHeaderIsSkeleton(); }
  // Long records that may be scored stream into sinks from `make` (RecordCutter::
  // StreamLongRecords): such a record comes out as its header line and the rest of its text,
  // and TakenStream gives its sink. What a sink throws (a stop: ScoringCancelled) comes out
  // of Next. Call before the first Next.
  void StreamLongRecords(SequenceSinkMaker make,
                         std::size_t fromBytes = RecordCutter::kStreamFromBytes) {
    cutter_.StreamLongRecords(std::move(make), fromBytes);
  }
  // The sink of the record last read when it streamed (once); else null.
  std::unique_ptr<SequenceTextSink> TakenStream() noexcept { return cutter_.TakenStream(); }
  const HeaderStretches* Stretches() const noexcept { return cutter_.Stretches(); }

  // For progress: stored bytes read so far (compressed bytes for a compressed file) and the
  // file's stored size; 0 and absent for lines and streams of unknown size. Any thread.
  std::uint64_t BytesRead() const noexcept;
  std::optional<std::uint64_t> Size() const noexcept;
  // A regular file: it can be read a second time.
  bool IsRegularFile() const noexcept;

 private:
  void ReadMore();
  void FeedPart(std::string_view block);
  void TakeLongLinesInPieces();

  ReadCancelled cancelled_;
  std::unique_ptr<BlockReader> blocks_;
  std::vector<std::string> lines_;
  std::size_t nextLine_ = 0;
  RecordCutter cutter_;
  LineDecoder decoder_;
  bool ended_ = false;
  std::unique_ptr<RecordStartScanner> partEnd_;  // a part: finds where it ends
  bool partStartsInside_ = false;
};

// The number of records the splitting rule makes of a file (at least 1), read once through;
// a cancel (asked between blocks) ends the count early. Throws TextFileError as RecordReader
// does.
std::int64_t CountRecordsInFile(const std::string& path, int threads,
                                const ReadCancelled& cancelled = {});

}  // namespace draveth
