#include "batch/record_cutter.hpp"

namespace draveth {

namespace {

// Records longer than this are handed on by moving the buffer they stand in.
constexpr std::size_t kMovedRecordBytes = std::size_t{1} << 20;

}  // namespace

void RecordCutter::AddLine(std::string_view line) {
  const bool header = line.find('>') != std::string_view::npos;
  if (header) ++headerLines_;
  if (!many_) {
    if (headerLines_ < 2) {
      // Still possibly the single-record form: the line and CR LF.
      cut_.append(line);
      cut_.append("\r\n");
      return;
    }
    ManyRecords();
  }
  if (!header) {
    cut_.append(line);
    return;
  }
  // The first header line of this cutter opens its first record; every later one the next.
  if (headerLines_ > 1) EndCurrentRecord();
  cut_.append(line);
  cut_.push_back('\n');
}

void RecordCutter::EndCurrentRecord() {
  ready_.emplace_back(currentStart_, cut_.size() - currentStart_);
  currentStart_ = cut_.size();
}

// The record so far holds its lines each ended by CR LF (no line holds a CR LF of its own):
// rebuild it by the many-records rule, a header line followed by LF, other lines glued.
void RecordCutter::ManyRecords() {
  if (many_) return;
  many_ = true;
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
}

void RecordCutter::Finish() {
  if (finished_) return;
  finished_ = true;
  EndCurrentRecord();
}

bool RecordCutter::TakeRecord(std::string& record) {
  if (nextReady_ == ready_.size()) return false;
  const auto [start, length] = ready_[nextReady_++];
  if (length > kMovedRecordBytes && start == 0) {
    MoveOutFront(record, length);
  } else {
    record.assign(cut_, start, length);
  }
  if (nextReady_ == ready_.size()) {
    // All taken: the record being cut moves to the front (it is short then, as the
    // caller takes the records of every block before the next block is cut).
    cut_.erase(0, currentStart_);
    currentStart_ = 0;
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
  for (std::size_t i = nextReady_; i < ready_.size(); ++i) ready_[i].first -= length;
  currentStart_ -= length;
}

}  // namespace draveth
