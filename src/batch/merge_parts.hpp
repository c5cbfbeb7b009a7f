// Joins the results files of the parts of a sharded batch run into the results file of the
// whole run, checking that they belong together. Streams: memory does not grow with the
// parts' size (one line at a time). Standard library only, no Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "text/file_error.hpp"

namespace draveth {

// Writes the header line once and every part's rows, in the order given, to `output`
// (through OutputFile: an existing file is replaced only when the merge is complete).
// Checks: every part starts with the same results header line; every row starts with its
// record number; the numbers run from 1 on, one after another across the parts (an empty
// part, header line only, is fine anywhere); each part ends with a complete line. With
// `expectedRecords`, the rows must number exactly that many (so a missing last part shows).
// `cancelled` is asked at every row (and while the output waits for a pipe's reader): a cancel
// throws OperationCancelled and leaves no file. Returns the number of rows. Throws
// RefusedInputError (a part that is missing, a folder, foreign, cut short, out of order,
// repeated, or a gap), or TextFileError (reading, writing).
std::int64_t MergeParts(const std::vector<std::string>& parts, const std::string& output,
                        std::optional<std::int64_t> expectedRecords = std::nullopt,
                        const std::function<bool()>& cancelled = {});

}  // namespace draveth
