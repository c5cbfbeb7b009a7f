// The cleaned length of a record's sequence text, counted as the text streams past, for a
// record that is not kept because it is longer than the job scores. Memory does not grow with
// the text, only with the accession-title marks it holds. No Qt, no I/O.
//
// The cleaning removes accession titles (see text/accession_titles.hpp) before it keeps the
// residue letters, and whether a title is removed can depend on text far ahead. The tally
// keeps a skeleton of the text: every byte near a "C_" or a "COMPLETE " as the title rules
// see it, and each long stretch between them as one token that carries its residue count.
// The title removal runs on the skeleton, and the surviving tokens and letters add up to the
// cleaned length: no title rule can tell a stretch far from every mark from its token.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "batch/marked_text.hpp"

namespace draveth {

class SequenceTally {
 public:
  // The next bytes of the sequence text, exactly as the record text holds them (after the
  // header line; line breaks as the record keeps them).
  void Add(std::string_view bytes);
  // The length the batch cleaning (CutHeaderAndClean) gives the whole text added so far. Ends
  // the tally: call once, after the last Add.
  std::int64_t CleanedLength();
  // Residues the cleaning keeps whatever follows: those before the first accession mark (a
  // title removal starts at the letter before a "C_" and deletes forward only).
  std::int64_t SurelyKept() const noexcept {
    return accessionMark_ ? std::max<std::int64_t>(beforeMark_ - 2, 0) : beforeMark_;
  }

 private:
  void FindMarks(std::size_t from);
  void Decide(std::size_t upTo);
  void Verbatim(std::string_view bytes);
  void Stretch(std::string_view bytes);
  void CloseStretch();

  MarkedText text_;  // the bytes normalized
  std::string skeleton_;
  std::vector<std::int64_t> stretchCounts_;
  std::int64_t openStretch_ = -1;  // residues of the stretch being gathered; -1: none open
  std::int64_t total_ = 0;         // residues of the whole text, titles included
  bool accessionMark_ = false;     // the text holds a "C_"
  std::int64_t beforeMark_ = 0;    // residues before the first "C_" (all, without one)
};

}  // namespace draveth
