// Turns the bytes of a text stream into lines of UTF-8 as the bytes arrive, block by block,
// with flat memory: only a line that spans two blocks is copied. Standard library only.
//
// Encoding: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE for the whole stream
// (UTF-16 is decoded as a stream; a lone surrogate becomes U+FFFD). Without one, and after a
// UTF-8 mark, each line is decided on its own: a line that is valid UTF-8 is UTF-8, any other
// line is Windows-1252. So one stray byte changes one line, not every header of the file.
// Lines end at CR LF, LF or CR, also when the CR and the LF arrive in different blocks; a
// line break at the very end adds no empty line.
//
// A line longer than a receiver can hold (a sequence of a gigabyte on one line) can be handed
// on in pieces as it arrives, see SetPieceSink.
//
// Not text: a NUL byte outside UTF-16 stops the stream with NotTextError (a UTF-16 file
// without a byte-order mark is full of NUL bytes, hence the hint in the message).
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace draveth {

// The stream is not text. what() is the reason without a file name, e.g. "not a text file:
// NUL byte at byte offset 12 (UTF-16 text needs a byte-order mark)".
class NotTextError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The piece size the readers ask for (SetPieceSink): lines longer than this are not held
// whole by the decoder.
inline constexpr std::size_t kLongLinePieceBytes = std::size_t{1} << 20;

class LineDecoder {
 public:
  // Receives each line without its break; the view is valid during the call only.
  using LineSink = std::function<void(std::string_view line)>;

  explicit LineDecoder(LineSink sink);

  // How a piece of a long line ends: more of the line follows, the line ends with it, or the
  // line begun is dropped (DropPartialLine; no bytes then).
  enum class PieceEnd { kMore, kLineEnd, kDropped };
  // Receives a long line in pieces: its raw bytes, not transcoded; with kLineEnd,
  // `validUtf8` tells whether the whole line is UTF-8 (else it is Windows-1252, and the
  // receiver transcodes what it keeps of it). The views are valid during the call only.
  using PieceSink = std::function<void(std::string_view bytes, PieceEnd end, bool validUtf8)>;
  // From here on, a line that grows past `pieceBytes` before its break arrives goes to
  // `pieces` instead of the line sink, whole; shorter lines still go to the line sink.
  void SetPieceSink(PieceSink pieces, std::size_t pieceBytes);

  // The bytes fed start inside a text, at a line start `offset` bytes in (a part of a larger
  // input): no byte-order mark is looked for. Call before the first Feed.
  void StartInside(std::uint64_t offset);
  // The next bytes of the stream. Throws NotTextError.
  void Feed(std::string_view bytes);
  // Forgets the bytes of the line begun but not yet ended (a part of an input ends there).
  void DropPartialLine();
  // The stream has ended: delivers a last line that has no break.
  void Finish();
  // Bytes of the line begun and not yet delivered (held here, not handed on in pieces).
  std::size_t PendingLineBytes() const noexcept { return partial_.size(); }

 private:
  enum class Encoding { kUndecided, kPerLine, kUtf16Le, kUtf16Be };

  void DecideEncoding();
  void FeedPerLine(std::string_view bytes, bool checkNul);
  void FeedUtf16(std::string_view bytes);
  void EmitLine(std::string_view line, bool hasHighBytes);
  void EndLine(std::string_view piece, bool hasHighBytes);
  void SendPiece();
  void TrackValidity(std::string_view bytes, bool hasHighBytes, bool lineEnds);

  LineSink sink_;
  Encoding encoding_ = Encoding::kUndecided;
  std::string head_;          // the first bytes, until the byte-order mark is decided
  std::string partial_;       // a line that began in an earlier block
  bool partialHigh_ = false;  // partial_ holds bytes >= 0x80
  bool afterCr_ = false;      // the last byte was a CR: a following LF belongs to it
  std::uint64_t offset_ = 0;  // bytes of the stream already scanned (for messages)
  std::string utf16Out_;      // UTF-16 decoded to UTF-8, one block at a time
  std::string utf16Carry_;    // an odd byte or a high surrogate waiting for its partner
  std::string transcoded_;    // a Windows-1252 line in UTF-8
  PieceSink pieces_;
  std::size_t pieceBytes_ = 0;
  bool pieced_ = false;      // the line begun has gone out in pieces
  bool piecedValid_ = true;  // ... and is valid UTF-8 so far
  std::string pieceCarry_;   // a UTF-8 sequence cut at the end of the last piece
};

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes as UTF-8 (the five undefined bytes map to the same code points).
void AppendCp1252AsUtf8(std::string& out, std::string_view bytes);

}  // namespace draveth
