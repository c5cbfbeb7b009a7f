#include "batch/merge_parts.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <fstream>

#include "batch/result_rows.hpp"
#include "text/output_file.hpp"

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
  explicit PartLines(const std::string& path) : path_(path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) throw RefusedInputError(path, "no such part (missing?)");
      throw TextFileError(path, SystemReason(errno), false);
    }
    if (S_ISDIR(st.st_mode)) throw RefusedInputError(path, "a folder, not a results file");
    file_.open(path, std::ios::binary);
    if (!file_) throw TextFileError(path, SystemReason(errno != 0 ? errno : EIO), false);
  }
  // The next line without its CR LF; false at the end. Refuses a last line without one.
  bool Next(std::string& line) {
    if (!std::getline(file_, line)) {
      if (file_.bad()) throw TextFileError(path_, SystemReason(errno), false);
      return false;
    }
    ++number_;
    if (file_.eof() || !line.ends_with('\r')) {
      throw RefusedInputError(path_, "line " + std::to_string(number_) +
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

// The record number of a part's first row; nothing for a part without rows or one that cannot
// be read as a part (the merge itself then says why).
std::optional<std::int64_t> FirstRecordOf(const std::string& path) {
  try {
    PartLines lines(path);
    std::string line;
    if (!lines.Next(line) || !lines.Next(line)) return std::nullopt;
    return RowNumber(line);
  } catch (const TextFileError&) {
    return std::nullopt;
  }
}

// Why a part's first row `number` does not follow record `last`: the part given after it
// that holds the records in between (the parts are out of order), or a part missing.
std::string WhyNotNext(const std::vector<std::string>& parts, std::size_t at, std::int64_t last,
                       std::int64_t number) {
  if (number <= last) return "a repeated or overlapping part";
  for (std::size_t later = at + 1; later < parts.size(); ++later) {
    if (FirstRecordOf(parts[later]) == last + 1) {
      return "out of order: " + parts[later] + ", given after it, holds record " +
             std::to_string(last + 1) + "; give the parts in part order";
    }
  }
  return "a gap, a part missing before this one";
}

}  // namespace

std::int64_t MergeParts(const std::vector<std::string>& parts, const std::string& output,
                        std::optional<std::int64_t> expectedRecords,
                        const std::function<bool()>& cancelled) {
  std::optional<OutputFile> out;
  std::string header;
  std::int64_t last = 0;  // the last record number written
  std::string lastPart;   // the part that held it
  std::string line;
  for (std::size_t at = 0; at < parts.size(); ++at) {
    const std::string& path = parts[at];
    PartLines lines(path);
    if (!lines.Next(line) || (line != kResultsHeader && line != kResultsHeaderMrs)) {
      throw RefusedInputError(path, "not a results file of draveth batch (no results header)");
    }
    if (!out) {
      header = line;
      out.emplace(output, cancelled);
      out->WriteLine(header);
    } else if (line != header) {
      throw RefusedInputError(path, "its header line differs from the first part's (" +
                                        parts.front() + "): parts of different runs");
    }
    while (lines.Next(line)) {
      if (cancelled && cancelled()) throw OperationCancelled();
      const std::optional<std::int64_t> number = RowNumber(line);
      if (!number) {
        throw RefusedInputError(path, "line " + std::to_string(lines.number()) +
                                          " does not start with a record number");
      }
      if (*number != last + 1) {
        const std::string after =
            last == 0 ? "the first part should start at record 1"
                      : "record " + std::to_string(last) + " was the last one before" +
                            (lastPart == path ? "" : " (in " + lastPart + ")");
        throw RefusedInputError(path, "line " + std::to_string(lines.number()) + " holds record " +
                                          std::to_string(*number) + " but " + after + ": " +
                                          WhyNotNext(parts, at, last, *number));
      }
      last = *number;
      lastPart = path;
      out->WriteLine(line);
    }
  }
  if (!out) throw RefusedInputError(output, "no parts to merge");
  if (expectedRecords && last != *expectedRecords) {
    throw RefusedInputError(
        parts.back(), "the parts hold " + std::to_string(last) + " records but the input has " +
                          std::to_string(*expectedRecords) + ": a part is missing at the end");
  }
  if (cancelled && cancelled()) throw OperationCancelled();
  out->Commit();
  return last;
}

}  // namespace draveth
