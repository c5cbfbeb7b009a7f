// A header line too long to hold (a hundred megabytes of description), kept as a skeleton:
// every byte that the header rules (header_fields.hpp, uniprot_header.hpp) look at stays as
// it is, each long stretch between them becomes a token, and the stretches' bytes go to a
// temporary file. The rules run on the skeleton as on the header; where a field holds a
// token, ExpandHeaderTokens puts the stretch back. Memory then grows with the fields a row
// shows, not with the header. No Qt.
//
// What the rules look at: the first bytes (the first six characters, "UniRef"), every "|",
// "[", "]" and "_", the first blank and the first blank after each "|", and the UniProt tags
// (" OS=", " Tax=", ...). A token is one byte 0x01 and eleven digit bytes, none of which any
// rule looks for; a header that holds a byte 0x01 of its own is given back whole instead.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "batch/marked_text.hpp"

namespace draveth {

// The stretches of all skeleton headers of one input, in an unlinked temporary file (in
// memory when no temporary file can be made). Any thread.
class HeaderStretches {
 public:
  HeaderStretches();
  ~HeaderStretches();
  HeaderStretches(const HeaderStretches&) = delete;
  HeaderStretches& operator=(const HeaderStretches&) = delete;

  // A new stretch; its index.
  std::size_t Open();
  // More bytes of the stretch last opened.
  void Append(std::string_view bytes);
  // The stretches from `first` on are Windows-1252 (given back as UTF-8).
  void MarkWindows1252From(std::size_t first);
  // The bytes of stretch `index`, as UTF-8. Throws TextFileError when the file fails.
  std::string Bytes(std::size_t index) const;

 private:
  struct Stretch {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
    bool windows1252 = false;
  };
  mutable std::mutex mutex_;
  int fd_ = -1;
  std::string inMemory_;  // when no temporary file could be made
  std::uint64_t size_ = 0;
  std::vector<Stretch> stretches_;
};

// Builds the skeleton of one header line, fed as it arrives.
class HeaderSkeleton {
 public:
  explicit HeaderSkeleton(std::shared_ptr<HeaderStretches> stretches);
  // The next bytes of the header line (from its first ">" on; ">" bytes are dropped, as the
  // header rules drop them).
  void Add(std::string_view bytes);
  // The line has ended; `validUtf8` tells its encoding (else Windows-1252). Returns the header
  // text: the skeleton when `skeleton`, else the whole header (it held a byte 0x01).
  struct Result {
    std::string header;
    bool skeleton = true;
  };
  Result Finish(bool validUtf8);

 private:
  void FindMarks(std::size_t from);
  void Decide(std::size_t upTo);
  void KeepAsItStands(std::string_view bytes);
  void ToStretch(std::string_view bytes);

  static constexpr std::size_t kNoStretch = static_cast<std::size_t>(-1);
  std::shared_ptr<HeaderStretches> stretches_;
  std::size_t firstStretch_ = kNoStretch;  // this header's first stretch
  MarkedText text_;
  std::string skeleton_;
  bool stretchOpen_ = false;
  bool blankCounts_ = true;  // the next blank is the first one, or the first after a "|"
  bool ownTokenByte_ = false;
};

// Puts back the stretches of the tokens in `text` (a field cut from a skeleton header).
void ExpandHeaderTokens(std::string& text, const HeaderStretches& stretches);

}  // namespace draveth
