// A batch job whose rows a front end pulls as it goes (the Python iterator): the scoring
// pipeline on a thread of its own, its rows handed over in record order through a bounded
// queue, so that a consumer that stops pulling holds the job (and its memory) where it is.
// Standard library and the batch library; no Python.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch/result_rows.hpp"

namespace draveth::python {

class PulledBatch {
 public:
  // Starts scoring the file `path` ("-" or a pipe's name: a stream) at once.
  PulledBatch(std::string path, RecordScoring scoring, int threads);
  // Stops the job and waits for its thread.
  ~PulledBatch();
  PulledBatch(const PulledBatch&) = delete;
  PulledBatch& operator=(const PulledBatch&) = delete;

  enum class Pull { kRows, kWaiting, kEnd };
  // Moves the rows ready now into `rows` (in record order), waiting at most `wait` for some.
  // kEnd once every row has been pulled. Rethrows the job's failure (TextFileError,
  // RecordOutOfMemoryError, ...) once the rows before it have been pulled.
  Pull Next(std::vector<std::string>& rows, std::chrono::milliseconds wait);
  // Makes the job stop soon; Next then ends.
  void Stop() noexcept;

 private:
  void Run(const std::string& path, const RecordScoring& scoring, int threads);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::string>> ready_;
  bool finished_ = false;
  std::exception_ptr failure_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace draveth::python
