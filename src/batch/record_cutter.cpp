#include "batch/record_cutter.hpp"

namespace draveth {

void RecordCutter::AddLine(std::string_view line) {
  const bool header = line.find('>') != std::string_view::npos;
  if (header) ++headerLines_;
  if (!many_) {
    if (headerLines_ < 2) {
      // Still possibly the single-record form: the line and CR LF.
      current_.append(line);
      current_.append("\r\n");
      return;
    }
    ManyRecords();
  }
  if (!header) {
    current_.append(line);
    return;
  }
  // The first header line of this cutter opens its first record; every later one the next.
  if (headerLines_ > 1) {
    // The next record is likely about as long: room for it now saves the copies of growing.
    const std::size_t expected = current_.size() + current_.size() / 2;
    ready_.push_back(std::move(current_));
    current_ = SpareBuffer();
    current_.reserve(expected);
  }
  current_.append(line);
  current_.push_back('\n');
}

// The record so far holds its lines each ended by CR LF (no line holds a CR LF of its own):
// rebuild it by the many-records rule, a header line followed by LF, other lines glued.
void RecordCutter::ManyRecords() {
  if (many_) return;
  many_ = true;
  std::string first;
  first.reserve(current_.size());
  std::string_view rest = current_;
  while (!rest.empty()) {
    const std::size_t end = rest.find("\r\n");
    const std::string_view line = rest.substr(0, end);
    first.append(line);
    if (line.find('>') != std::string_view::npos) first.push_back('\n');
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
  }
  current_ = std::move(first);
}

void RecordCutter::Finish() {
  if (finished_) return;
  finished_ = true;
  ready_.push_back(std::move(current_));
  current_.clear();
}

bool RecordCutter::TakeRecord(std::string& record) {
  if (ready_.empty()) return false;
  record.swap(ready_.front());
  // The caller's old buffer cuts a later record: no allocation in one thread and release in
  // another for every record (which makes the allocator's locks the bottleneck of a run).
  if (spare_.size() < kSpareBuffers && record.capacity() <= kLargestSpareBytes) {
    spare_.push_back(std::move(ready_.front()));
  }
  ready_.pop_front();
  return true;
}

std::string RecordCutter::SpareBuffer() {
  if (spare_.empty()) return {};
  std::string buffer = std::move(spare_.back());
  spare_.pop_back();
  buffer.clear();
  return buffer;
}

}  // namespace draveth
