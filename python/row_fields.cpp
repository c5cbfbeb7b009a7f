/*
 * Splits a comma-separated row into cells and turns them into typed fields by position. Six cells
 * make a plain row and nine a row with the randomized test; a row that does not parse ends in one
 * std::invalid_argument that quotes it whole.
 */
#include "python/row_fields.hpp"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace draveth::python {

namespace {

[[noreturn]] void NotARow(std::string_view row) {
  throw std::invalid_argument("not a results row: " + std::string(row));
}

// The cells of a comma-separated line; a cell that starts with a double quote runs to its
// closing quote, and two double quotes inside stand for one.
std::vector<std::string> Cells(std::string_view row) {
  // Starting with one empty cell makes an empty row one cell, and "a,b," three.
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (std::size_t i = 0; i < row.size(); ++i) {
    const char c = row[i];
    if (quoted) {
      if (c != '"') {
        cells.back() += c;
      } else if (i + 1 < row.size() && row[i + 1] == '"') {
        cells.back() += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == ',') {
      cells.emplace_back();
    } else if (c == '"' && cells.back().empty()) {
      // A quote opens a quoted cell only while the cell is empty; in a"b it is an ordinary
      // character.
      quoted = true;
    } else {
      cells.back() += c;
    }
  }
  if (quoted) NotARow(row);
  return cells;
}

std::int64_t WholeNumber(std::string_view text, std::string_view row) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so the end check is what refuses
  // "12x"; an overflow sets the error.
  if (error != std::errc() || end != text.data() + text.size()) NotARow(row);
  return value;
}

// "0.791 (95)"
ScorePair Pair(std::string_view text, std::string_view row) {
  const std::size_t open = text.find(" (");
  if (open == std::string_view::npos || !text.ends_with(')')) NotARow(row);
  ScorePair pair;
  const auto [end, error] = std::from_chars(text.data(), text.data() + open, pair.probability);
  if (error != std::errc() || end != text.data() + open) NotARow(row);
  // For "0.791 (95)" open is 5 and the size 10, so this takes 2 characters from index 7: "95".
  pair.score = WholeNumber(text.substr(open + 2, text.size() - open - 3), row);
  return pair;
}

}  // namespace

RowFields ReadRowFields(std::string_view row) {
  const std::vector<std::string> cells = Cells(row);
  if (cells.size() != 6 && cells.size() != 9) NotARow(row);
  RowFields fields;
  fields.number = WholeNumber(cells[0], row);
  fields.gi = cells[1];
  fields.organism = cells[2];
  fields.name = cells[3];
  fields.barrel = Pair(cells[4], row);
  // The length is the last cell in both forms: index 5 of six, 8 of nine.
  fields.length = WholeNumber(cells.back(), row);
  if (cells.size() == 9) {
    fields.mrs = Pair(cells[5], row);
    fields.sd = Pair(cells[6], row);
    if (cells[7] != "Y" && cells[7] != "N") NotARow(row);
    fields.mrsPassed = cells[7] == "Y";
  }
  return fields;
}

}  // namespace draveth::python
