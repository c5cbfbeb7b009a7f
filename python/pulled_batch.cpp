/*
 * Runs the scoring pipeline on a background thread and hands its rows to a consumer through a
 * bounded queue. Run pushes batches and Next pops them, under one mutex and one condition variable
 * that signals new rows, free room, the end and a stop. A failure is kept until the queue is empty
 * and then thrown in the consumer's thread.
 */
#include "python/pulled_batch.hpp"

#include <tbb/info.h>

#include "batch/record_reader.hpp"
#include "batch/scoring_pipeline.hpp"

namespace draveth::python {

namespace {

// Batches of rows waiting for the consumer, at most: with the pipeline's own items in flight
// this bounds the rows held for a consumer that is slow or has stopped pulling.
constexpr std::size_t kMostReadyBatches = 16;

}  // namespace

PulledBatch::PulledBatch(std::string path, RecordScoring scoring, int threads)
    : thread_([this, path = std::move(path), scoring = std::move(scoring), threads] {
        // thread_ is the last member declared, so the mutex, queue and flags exist before Run
        // touches them.
        Run(path, scoring, threads);
      }) {}

PulledBatch::~PulledBatch() {
  Stop();
  thread_.join();
}

void PulledBatch::Stop() noexcept {
  stop_.store(true);
  // Locking after the flag is set keeps the wake-up from falling between a waiting thread's check
  // of stop_ and its sleep.
  const std::lock_guard lock(mutex_);
  changed_.notify_all();
}

void PulledBatch::Run(const std::string& path, const RecordScoring& scoring, int threads) {
  const StopFlag stopped = [this] { return stop_.load(std::memory_order_relaxed); };
  try {
    RecordReader reader(path, threads > 0 ? threads : tbb::info::default_concurrency(), stopped);
    PipelineOptions options;
    options.threads = threads;
    RunScoringPipeline(reader, scoring, options, stopped, [this](const RowBatch& batch) {
      std::vector<std::string> rows(batch.rows.begin(), batch.rows.end());
      std::unique_lock lock(mutex_);
      // A stop also ends this wait, or the destructor's join would hang on a full queue.
      changed_.wait(lock, [this] { return ready_.size() < kMostReadyBatches || stop_.load(); });
      ready_.push_back(std::move(rows));
      changed_.notify_all();
    });
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  finished_ = true;
  changed_.notify_all();
}

PulledBatch::Pull PulledBatch::Next(std::vector<std::string>& rows,
                                    std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, wait, [this] { return !ready_.empty() || finished_; });
  if (!ready_.empty()) {
    rows = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    return Pull::kRows;
  }
  if (!finished_) return Pull::kWaiting;
  // After a Stop the failure is dropped and the caller gets kEnd.
  if (failure_ && !stop_.load()) std::rethrow_exception(failure_);
  return Pull::kEnd;
}

}  // namespace draveth::python
