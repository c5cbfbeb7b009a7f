// The accession-title removal loops written out step by step, deletion by deletion, with
// 1-based positions as the rules state them. Quadratic, and kept only as the reference that
// the linear routines (text/accession_titles) are checked against in tests and fuzzing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace draveth::reference {

// 1-based position of the first `sub` at or after the 1-based `from`, 0 when none.
inline std::size_t Find(std::string_view sub, std::string_view text, std::size_t from = 1) {
  if (from > text.size()) return 0;
  const std::size_t at = text.find(sub, from - 1);
  return at == std::string_view::npos ? 0 : at + 1;
}

inline std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Batch record cleaning: one sweep; "COMPLETE SEQUENCE" first, "COMPLETE GENOME" only when the
// text holds no "COMPLETE SEQUENCE" at all.
inline std::string RecordLoop(std::string text) {
  for (std::size_t i = Find("C_", text); i > 0; i = Find("C_", text, i + 1)) {
    if (i > 1 && (text[i - 2] == 'N' || text[i - 2] == 'A')) {
      const auto start = static_cast<std::int64_t>(i);
      if (const std::size_t p = Find("COMPLETE SEQUENCE", text); p > 0) {
        const std::int64_t count = static_cast<std::int64_t>(p) - start + 18;
        if (count > 0) text.erase(i - 2, static_cast<std::size_t>(count));
      } else if (const std::size_t q = Find("COMPLETE GENOME", text); q > 0) {
        const std::int64_t count = static_cast<std::int64_t>(q) - start + 16;
        if (count > 0) text.erase(i - 2, static_cast<std::size_t>(count));
      }
    }
  }
  return text;
}

// Single-sequence cleaning, one phrase: repeat while the text holds the phrase in any letter
// case; a sweep that reaches the end of the text without deleting anything ends the pass.
inline std::string QuietLoop(std::string text, std::string_view phrase) {
  const std::size_t k = phrase.size();
  const std::string upperPhrase = UpperAscii(phrase);
  std::size_t pos = 1;
  bool deletedThisSweep = false;
  while (UpperAscii(text).find(upperPhrase) != std::string::npos) {
    pos = Find("C_", text, pos);
    if (pos > 1 && (text[pos - 2] == 'N' || text[pos - 2] == 'A')) {
      const std::size_t q = Find(phrase, text);
      const auto count = static_cast<std::int64_t>(q) - static_cast<std::int64_t>(pos) +
                         static_cast<std::int64_t>(k) + 1;
      if (q > 0 && count > 0) {
        text.erase(pos - 2, static_cast<std::size_t>(count));
        deletedThisSweep = true;
      }
    }
    if (pos == 0) {
      if (!deletedThisSweep) break;
      deletedThisSweep = false;
    }
    pos += 1;
  }
  return text;
}

}  // namespace draveth::reference
