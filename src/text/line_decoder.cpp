#include "text/line_decoder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "text/byte_words.hpp"

namespace draveth {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

// Code points of Windows-1252 bytes 0x80..0x9F; the undefined ones map to themselves.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes the line scan must look at: line breaks, NUL and everything that is not ASCII.
constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> table{};
  table['\n'] = table['\r'] = table[0] = true;
  for (int c = 0x80; c < 0x100; ++c) table[static_cast<std::size_t>(c)] = true;
  return table;
}();

// The number of bytes from p on (at most n) that the line scan can skip: none of them is a
// line break, NUL or non-ASCII. Eight bytes at a time: a byte below 0x0E or from 0x80 on sets
// its top bit in ((x - 0x0E..0E) | x) & 0x80..80, and the lowest such byte is exact (only a
// byte below 0x0E borrows from the next one). A control byte that is no break (a tab) is a
// candidate that the byte table clears.
std::size_t PlainBytes(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kBelow = 0x0E0E0E0E0E0E0E0EULL;
    auto candidatesAt = [p](std::size_t at) {
      const std::uint64_t x = LoadWord(p + at);
      return ((x - kBelow) | x) & kByteTops;
    };
    // Long sequence lines: 32 bytes per test, until a chunk holds a candidate.
    while (i + 32 <= n && (candidatesAt(i) | candidatesAt(i + 8) | candidatesAt(i + 16) |
                           candidatesAt(i + 24)) == 0) {
      i += 32;
    }
    while (i + 8 <= n) {
      const std::uint64_t candidates = candidatesAt(i);
      if (candidates == 0) {
        i += 8;
        continue;
      }
      i += FirstMarkedByte(candidates);
      if (kSpecialBytes[p[i]]) return i;
      ++i;
    }
  }
  while (i < n && !kSpecialBytes[p[i]]) ++i;
  return i;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    const bool overlong =
        (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

void AppendCp1252AsUtf8(std::string& out, std::string_view bytes) {
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : char32_t{c});
  }
}

LineDecoder::LineDecoder(LineSink sink) : sink_(std::move(sink)) {}

void LineDecoder::SetPieceSink(PieceSink pieces, std::size_t pieceBytes) {
  pieces_ = std::move(pieces);
  pieceBytes_ = pieceBytes;
}

void LineDecoder::StartInside(std::uint64_t offset) {
  encoding_ = Encoding::kPerLine;
  offset_ = offset;
}

void LineDecoder::Feed(std::string_view bytes) {
  if (encoding_ == Encoding::kUndecided) {
    // Three bytes decide: the longest mark is three bytes long.
    const std::size_t take = std::min(3 - head_.size(), bytes.size());
    head_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (head_.size() < 3) return;
    DecideEncoding();
  }
  if (encoding_ == Encoding::kPerLine) {
    FeedPerLine(bytes, true);
  } else {
    FeedUtf16(bytes);
  }
}

void LineDecoder::DropPartialLine() {
  partial_.clear();
  partialHigh_ = false;
  if (pieced_) {
    pieced_ = false;
    piecedValid_ = true;
    pieceCarry_.clear();
    pieces_({}, PieceEnd::kDropped, true);
  }
}

void LineDecoder::Finish() {
  if (encoding_ == Encoding::kUndecided) DecideEncoding();
  if ((encoding_ == Encoding::kUtf16Le || encoding_ == Encoding::kUtf16Be) &&
      utf16Carry_.size() >= 2) {
    // A high surrogate without its partner; an odd last byte is dropped.
    utf16Out_.clear();
    AppendUtf8(utf16Out_, 0xFFFD);
    FeedPerLine(utf16Out_, false);
  }
  utf16Carry_.clear();
  if (pieced_) {
    EndLine({}, false);
  } else if (!partial_.empty()) {
    EmitLine(partial_, partialHigh_);
  }
  partial_.clear();
  partialHigh_ = false;
}

void LineDecoder::DecideEncoding() {
  std::string_view head = head_;
  if (head.starts_with(kUtf8Mark)) {
    encoding_ = Encoding::kPerLine;
    head.remove_prefix(kUtf8Mark.size());
  } else if (head.starts_with(kUtf16LeMark)) {
    encoding_ = Encoding::kUtf16Le;
    head.remove_prefix(kUtf16LeMark.size());
  } else if (head.starts_with(kUtf16BeMark)) {
    encoding_ = Encoding::kUtf16Be;
    head.remove_prefix(kUtf16BeMark.size());
  } else {
    encoding_ = Encoding::kPerLine;
  }
  offset_ = head_.size() - head.size();
  const std::string rest(head);
  head_.clear();
  if (encoding_ == Encoding::kPerLine) {
    FeedPerLine(rest, true);
  } else {
    FeedUtf16(rest);
  }
}

void LineDecoder::FeedPerLine(std::string_view bytes, bool checkNul) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  if (afterCr_ && n > 0) {
    if (p[0] == '\n') i = 1;
    afterCr_ = false;
  }
  std::size_t lineStart = i;
  bool high = false;
  while (i < n) {
    const unsigned char c = p[i];
    if (!kSpecialBytes[c]) {
      i += PlainBytes(p + i, n - i);
      continue;
    }
    if (c >= 0x80) {
      high = true;
      ++i;
      continue;
    }
    if (c == 0) {
      if (checkNul) {
        throw NotTextError("not a text file: NUL byte at byte offset " +
                           std::to_string(offset_ + i) + " (UTF-16 text needs a byte-order mark)");
      }
      ++i;
      continue;
    }
    const std::string_view piece = bytes.substr(lineStart, i - lineStart);
    if (pieced_) {
      EndLine(piece, high);
    } else if (partial_.empty()) {
      EmitLine(piece, high);
    } else {
      partial_.append(piece);
      EmitLine(partial_, high || partialHigh_);
      partial_.clear();
      partialHigh_ = false;
    }
    high = false;
    if (c == '\r') {
      if (i + 1 < n) {
        if (p[i + 1] == '\n') ++i;
      } else {
        afterCr_ = true;
      }
    }
    ++i;
    lineStart = i;
  }
  partial_.append(bytes.substr(lineStart));
  partialHigh_ = partialHigh_ || high;
  offset_ += n;
  if (pieces_ && partial_.size() >= pieceBytes_) SendPiece();
}

// The line begun goes out as a piece; its validity is followed across the pieces.
void LineDecoder::SendPiece() {
  TrackValidity(partial_, partialHigh_, false);
  pieced_ = true;
  pieces_(partial_, PieceEnd::kMore, true);
  partial_.clear();
  partialHigh_ = false;
}

// The last piece of a line that went out in pieces.
void LineDecoder::EndLine(std::string_view piece, bool hasHighBytes) {
  std::string_view last = piece;
  if (!partial_.empty()) {
    partial_.append(piece);
    last = partial_;
  }
  TrackValidity(last, hasHighBytes || partialHigh_, true);
  pieces_(last, PieceEnd::kLineEnd, piecedValid_);
  partial_.clear();
  partialHigh_ = false;
  pieced_ = false;
  piecedValid_ = true;
  pieceCarry_.clear();
}

// Whether the line's pieces so far are valid UTF-8: a sequence cut at a piece's end is carried
// over to the next piece; at the line's end nothing may be left over.
void LineDecoder::TrackValidity(std::string_view bytes, bool hasHighBytes, bool lineEnds) {
  if (!piecedValid_ || (!hasHighBytes && pieceCarry_.empty())) return;
  std::string text = pieceCarry_;
  text.append(bytes);
  pieceCarry_.clear();
  std::size_t cut = text.size();
  if (!lineEnds) {
    // A lead byte among the last three whose sequence runs past the end waits for the rest.
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
      const auto c = static_cast<unsigned char>(text[text.size() - back]);
      if ((c & 0xC0) == 0x80) continue;
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      if (length > back) cut = text.size() - back;
      break;
    }
  }
  pieceCarry_ = text.substr(cut);
  piecedValid_ = IsValidUtf8(std::string_view(text).substr(0, cut));
}

void LineDecoder::FeedUtf16(std::string_view bytes) {
  const bool bigEndian = encoding_ == Encoding::kUtf16Be;
  std::string& s = utf16Carry_;
  s.append(bytes);
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(s[i]);
    const auto b = static_cast<unsigned char>(s[i + 1]);
    return bigEndian ? (char32_t{a} << 8 | b) : (char32_t{b} << 8 | a);
  };
  utf16Out_.clear();
  std::size_t i = 0;
  while (i + 1 < s.size()) {
    char32_t cp = unit(i);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 3 >= s.size()) break;  // its partner has not arrived yet
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      } else {
        cp = 0xFFFD;
      }
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp == 0) {
      // A U+0000 would reach the results as a NUL byte: no text holds one.
      throw NotTextError("not a text file: NUL character in UTF-16 text");
    }
    i += 2;
    AppendUtf8(utf16Out_, cp);
  }
  s.erase(0, i);
  FeedPerLine(utf16Out_, false);
}

void LineDecoder::EmitLine(std::string_view line, bool hasHighBytes) {
  if (!hasHighBytes || IsValidUtf8(line)) {
    sink_(line);
    return;
  }
  transcoded_.clear();
  AppendCp1252AsUtf8(transcoded_, line);
  sink_(transcoded_);
}

}  // namespace draveth
