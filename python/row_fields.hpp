// The fields of a batch results row, read back from the row's text: what a CSV reader gives
// for each column, with the score pairs split into their numbers. Standard library only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace draveth::python {

struct ScorePair {
  double probability = 0;  // as written, three decimals
  std::int64_t score = 0;  // as written, no decimals
};

struct RowFields {
  std::int64_t number = 0;
  std::string gi;
  std::string organism;  // without the double quotes of the column
  std::string name;
  std::int64_t length = 0;
  ScorePair barrel;
  // With the randomized test: the mean's pair, the standard deviation's pair (the error term
  // of the mean's probability and the deviation), whether the test passed.
  std::optional<ScorePair> mrs;
  std::optional<ScorePair> sd;
  std::optional<bool> mrsPassed;
};

// Reads a row as the batch writes it. Throws std::invalid_argument for any other text.
RowFields ReadRowFields(std::string_view row);

}  // namespace draveth::python
