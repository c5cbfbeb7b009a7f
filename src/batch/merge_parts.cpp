#include "batch/merge_parts.hpp"

#include <cerrno>
#include <charconv>
#include <fstream>

#include "batch/result_rows.hpp"
#include "text/results_file.hpp"

namespace draveth {

namespace {

// The record number a row starts with; nothing when it starts otherwise.
std::optional<std::int64_t> RowNumber(std::string_view row) {
  const std::size_t comma = row.find(',');
  if (comma == std::string_view::npos || comma == 0) return std::nullopt;
  std::int64_t number = 0;
  const auto [end, error] = std::from_chars(row.data(), row.data() + comma, number);
  if (error != std::errc() || end != row.data() + comma || number < 1) return std::nullopt;
  return number;
}

class PartLines {
 public:
  explicit PartLines(const std::string& path) : path_(path), file_(path, std::ios::binary) {
    if (!file_) {
      throw MergeRefusedError(path,
                              errno == ENOENT ? "no such part (missing?)" : SystemReason(errno));
    }
  }
  // The next line without its CR LF; false at the end. Refuses a last line without one.
  bool Next(std::string& line) {
    if (!std::getline(file_, line)) {
      if (file_.bad()) throw TextFileError(path_, SystemReason(errno), false);
      return false;
    }
    ++number_;
    if (file_.eof() || !line.ends_with('\r')) {
      throw MergeRefusedError(path_, "line " + std::to_string(number_) +
                                         " is not ended by CR LF (an incomplete results file)");
    }
    line.pop_back();
    return true;
  }
  std::int64_t number() const noexcept { return number_; }

 private:
  std::string path_;
  std::ifstream file_;
  std::int64_t number_ = 0;
};

}  // namespace

std::int64_t MergeParts(const std::vector<std::string>& parts, const std::string& output,
                        std::optional<std::int64_t> expectedRecords) {
  std::optional<ResultsFile> out;
  std::string header;
  std::int64_t last = 0;  // the last record number written
  std::string lastPart;   // the part that held it
  std::string line;
  for (const std::string& path : parts) {
    PartLines lines(path);
    if (!lines.Next(line) || (line != kResultsHeader && line != kResultsHeaderMrs)) {
      throw MergeRefusedError(path, "not a results file of draveth batch (no results header)");
    }
    if (!out) {
      header = line;
      out.emplace(output);
      out->WriteLine(header);
    } else if (line != header) {
      throw MergeRefusedError(path, "its header line differs from the first part's (" +
                                        parts.front() + "): parts of different runs");
    }
    while (lines.Next(line)) {
      const std::optional<std::int64_t> number = RowNumber(line);
      if (!number) {
        throw MergeRefusedError(path, "line " + std::to_string(lines.number()) +
                                          " does not start with a record number");
      }
      if (*number != last + 1) {
        const std::string after =
            last == 0 ? "the first part should start at record 1"
                      : "record " + std::to_string(last) + " was the last one before" +
                            (lastPart == path ? "" : " (in " + lastPart + ")");
        throw MergeRefusedError(path,
                                "line " + std::to_string(lines.number()) + " holds record " +
                                    std::to_string(*number) + " but " + after + ": " +
                                    (*number <= last ? "a repeated or overlapping part"
                                                     : "a gap, a part missing before this one"));
      }
      last = *number;
      lastPart = path;
      out->WriteLine(line);
    }
  }
  if (!out) throw MergeRefusedError(output, "no parts to merge");
  if (expectedRecords && last != *expectedRecords) {
    throw MergeRefusedError(
        parts.back(), "the parts hold " + std::to_string(last) + " records but the input has " +
                          std::to_string(*expectedRecords) + ": a part is missing at the end");
  }
  out->Commit();
  return last;
}

}  // namespace draveth
