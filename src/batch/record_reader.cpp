/*
 * Pulls file blocks, or batches of lines held in memory, into a RecordCutter and hands out its
 * records one at a time. Next asks the cutter first and calls ReadMore only when no record is
 * ready. File blocks pass through the decoder, whose callbacks feed the cutter; for a part, a
 * RecordStartScanner sits before the decoder and shows where to stop. At the end the decoder is
 * finished before the cutter, so that a last line without a break still arrives.
 */
#include "batch/record_reader.hpp"

#include <algorithm>

#include "text/file_error.hpp"

namespace draveth {

namespace {

// Lines of the window's text handed to the cutter per step.
constexpr std::size_t kLinesPerStep = 4096;

}  // namespace

// The copy into cancelled_ must come before the move into the block reader; it does because
// cancelled_ is declared first.
RecordReader::RecordReader(const std::string& path, int threads, ReadCancelled cancelled)
    : cancelled_(cancelled),
      blocks_(std::make_unique<BlockReader>(path, threads, std::move(cancelled))),
      decoder_([this](std::string_view line) { cutter_.AddLine(line); }) {
  TakeLongLinesInPieces();
}

RecordReader::RecordReader(const std::string& path, int threads, const Part& part,
                           ReadCancelled cancelled)
    : blocks_(std::make_unique<BlockReader>(path, threads, std::move(cancelled), part.start)),
      decoder_([this](std::string_view line) { cutter_.AddLine(line); }),
      partEnd_(
          std::make_unique<RecordStartScanner>(part.start, part.headerLinesBefore, part.endTarget)),
      partStartsInside_(part.start > 0) {
  TakeLongLinesInPieces();
  if (partStartsInside_) {
    decoder_.StartInside(part.start);
    // A start above 0 means another record begins at offset 0, so even a part with a single header
    // line must not be cut as a one-record input.
    cutter_.ManyRecords();
  }
}

RecordReader::RecordReader(std::vector<std::string> lines)
    : lines_(std::move(lines)), decoder_([](std::string_view) {}) {}

void RecordReader::TakeLongLinesInPieces() {
  decoder_.SetPieceSink([this](std::string_view bytes, LineDecoder::PieceEnd end,
                               bool validUtf8) { cutter_.AddLinePiece(bytes, end, validUtf8); },
                        kLongLinePieceBytes);
}

bool RecordReader::Next(std::string& record) {
  while (!cutter_.TakeRecord(record)) {
    // Tested only after TakeRecord fails, so records completed by the final Finish still come out.
    if (ended_) return false;
    if (cancelled_ && cancelled_()) return false;
    ReadMore();
  }
  return true;
}

void RecordReader::ReadMore() {
  if (!blocks_) {
    const std::size_t end = std::min(lines_.size(), nextLine_ + kLinesPerStep);
    for (; nextLine_ < end; ++nextLine_) cutter_.AddLine(lines_[nextLine_]);
    // With 10000 lines the steps take 4096, 4096 and 1808, and the third finishes; an empty list
    // finishes on the first call.
    if (nextLine_ == lines_.size()) {
      cutter_.Finish();
      ended_ = true;
      lines_.clear();
      lines_.shrink_to_fit();
    }
    return;
  }
  try {
    const std::string_view block = blocks_->Next();
    if (!block.empty() && partEnd_) {
      FeedPart(block);
      if (!partEnd_->Found()) return;
      // The next part's first record starts on the line begun: it is not this part's, and
      // this part is not the whole input.
      decoder_.DropPartialLine();
      cutter_.ManyRecords();
    } else if (!block.empty()) {
      decoder_.Feed(block);
      return;
    }
    // Reached on an empty block, which is the end of the input, or once the part's end was found.
    decoder_.Finish();
  } catch (const NotTextError& error) {
    throw TextFileError(blocks_->source().name(), error.what(), false);
  }
  cutter_.Finish();
  ended_ = true;
}

std::unique_ptr<RecordReader> RecordReader::NoRecords() {
  auto reader = std::make_unique<RecordReader>(std::vector<std::string>{});
  reader->ended_ = true;
  return reader;
}

// The count taken can be ignored: the scanner takes the whole block unless it finds the end, and
// then the rest belongs to later parts.
void RecordReader::FeedPart(std::string_view block) {
  (void)partEnd_->Feed(block, [this](std::string_view bytes) { decoder_.Feed(bytes); });
}

std::uint64_t RecordReader::BytesRead() const noexcept {
  return blocks_ ? blocks_->source().StoredBytesRead() : 0;
}

std::optional<std::uint64_t> RecordReader::Size() const noexcept {
  return blocks_ ? blocks_->source().StoredSize() : std::nullopt;
}

bool RecordReader::IsRegularFile() const noexcept {
  return blocks_ && blocks_->source().IsRegularFile();
}

std::int64_t CountRecordsInFile(const std::string& path, int threads,
                                const ReadCancelled& cancelled) {
  BlockReader blocks(path, threads);
  std::int64_t headerLines = 0;
  LineDecoder decoder([&headerLines](std::string_view line) {
    if (line.find('>') != std::string_view::npos) ++headerLines;
  });
  try {
    for (std::string_view block = blocks.Next(); !block.empty(); block = blocks.Next()) {
      if (cancelled && cancelled()) break;
      decoder.Feed(block);
    }
    decoder.Finish();
  } catch (const NotTextError& error) {
    throw TextFileError(blocks.source().name(), error.what(), false);
  }
  // A file without a header line is still one record.
  return std::max<std::int64_t>(headerLines, 1);
}

}  // namespace draveth
