// The ordered scoring pipeline of a batch job: records are taken from a reader, scored in
// parallel and handed to a row sink in record order, with the record text in flight between
// reading and the sink bounded in bytes (memory does not grow with the input, and one huge
// record is never held more than once). The batch worker, the benchmarks, the tests and the
// other front ends all run it. oneTBB; no Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "batch/record_reader.hpp"
#include "batch/result_rows.hpp"

namespace draveth {

// Consecutive rows: row i belongs to record firstIndex + i of this run (counted from 0), and
// notes[i] is empty or a line for the log about that record.
struct RowBatch {
  std::int64_t firstIndex = 0;
  std::span<const std::string> rows;
  std::span<const std::string> notes;
};
// Receives the rows in record order, a batch at a time, on one thread at a time (not always
// the same one). May throw: the pipeline then stops and rethrows it.
using RowSink = std::function<void(const RowBatch& rows)>;
// Asked before each record is taken, scored or handed on, from any thread; true stops the run
// (the rows in flight are dropped).
using StopFlag = std::function<bool()>;

struct PipelineOptions {
  // Threads that score; 0: all cores. 1 scores strictly one after another. The rows are the
  // same for any count.
  int threads = 0;
  // Records before the first one of `reader` in the whole input: the rows carry their numbers
  // in the whole input (and the randomized test draws their shuffles).
  std::int64_t firstNumber = 0;
  // Records the job may score stream once their text passes this many bytes (see
  // RecordCutter::StreamLongRecords); tests make it small. The rows never depend on it.
  std::size_t streamFromBytes = RecordCutter::kStreamFromBytes;
};

// Scores every record of `reader` with `scoring` and hands its row to `sink`. Returns the
// number of records taken from the reader (all of them unless stopped). What the reader, the
// scoring (out of memory) or the sink throws is rethrown once the pipeline has drained;
// a stop (also one during a randomized test) returns normally, check the flag.
std::int64_t RunScoringPipeline(RecordReader& reader, const RecordScoring& scoring,
                                const PipelineOptions& options, const StopFlag& stopped,
                                const RowSink& sink);

}  // namespace draveth
