/*
 * Writes and reads back a text side file that lists record starts of an input. Building stamps the
 * input, streams it through a RecordStartScanner, then puts the listing in place, after the block
 * index when the input is BGZF. Loading parses the same fields in the same order, checks them as
 * they come, and last compares the stored stamp with a fresh one. Both directions share StampOf,
 * kMagic and IndexPathFor, so a change to the layout has to be made in the two functions together.
 */
#include "batch/input_index.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "batch/record_starts.hpp"
#include "text/file_error.hpp"
#include "text/input_source.hpp"
#include "text/output_file.hpp"

namespace draveth {

namespace {

constexpr char kMagic[] = "draveth-index 1";
constexpr std::size_t kHeadBytes = std::size_t{64} << 10;

// What identifies the stored input: size, modification time, checksum of its head.
struct InputStamp {
  std::uint64_t size = 0;
  std::int64_t mtimeSeconds = 0;
  std::int64_t mtimeNanoseconds = 0;
  std::uint64_t headChecksum = 0;
  // Compares every field, so one added here takes part in the staleness test; it must then also be
  // written and read below, or a loaded index would look stale.
  bool operator==(const InputStamp&) const = default;
};

InputStamp StampOf(const std::string& input, bool writing) {
  struct stat st {};
  if (::stat(input.c_str(), &st) != 0) throw TextFileError(input, SystemReason(errno), writing);
  // A pipe, a socket or a device would be read up by the checksum (or wait for a writer) and
  // then be opened again: refused before anything reads it.
  if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    throw RefusedInputError(input, kStreamCannotSplit);
  }
  InputStamp stamp;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.mtimeSeconds = st.st_mtim.tv_sec;
  stamp.mtimeNanoseconds = st.st_mtim.tv_nsec;
  std::ifstream file(input, std::ios::binary);
  std::string head(kHeadBytes, '\0');
  file.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(file.gcount()));
  // FNV-1a, 64 bits.
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char c : head) {
    // Without the cast a byte above 0x7F would be sign-extended where char is signed, and the
    // checksum would differ between platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  stamp.headChecksum = hash;
  return stamp;
}

}  // namespace

bool IsUtf16(std::string_view head) {
  return head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF");
}

std::string IndexPathFor(const std::string& input) {
  return input + ".dri";
}

InputIndex BuildInputIndex(const std::string& input, std::uint64_t interval,
                           const ReadCancelled& cancelled) {
  if (input == "-") throw RefusedInputError("standard input", kStreamCannotSplit);
  // Taken before the text is read: if the input's size or time changes meanwhile, the index
  // carries the earlier stamp and a later load refuses it as stale.
  const InputStamp stamp = StampOf(input, false);
  InputSource source(input);
  if (!source.IsRegularFile()) throw RefusedInputError(input, kStreamCannotSplit);
  if (source.format() == InputFormat::kGzip) throw RefusedInputError(input, kGzipCannotSplit);
  const bool bgzf = source.format() == InputFormat::kBgzf;
  if (bgzf) source.RecordBgzfIndex();

  InputIndex index;
  // The text's beginning is an entry whether or not a record starts there, so the list is not
  // empty even for an input without header lines.
  index.entries.push_back({0, 0});
  RecordStartScanner scanner(0, 0, interval);
  std::string buffer(std::size_t{1} << 20, '\0');
  bool first = true;
  for (;;) {
    if (cancelled && cancelled()) throw OperationCancelled();
    const std::size_t n = source.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    std::string_view bytes(buffer.data(), n);
    if (first && IsUtf16(bytes)) {
      throw RefusedInputError(input, kUtf16CannotSplit);
    }
    first = false;
    index.textSize += n;
    while (!bytes.empty()) {
      // Feed may stop partway through the block at a start it found; the rest is fed again once
      // LookFor has set a new target.
      bytes.remove_prefix(scanner.Feed(bytes));
      if (scanner.Found()) {
        index.entries.push_back({scanner.Start(), scanner.HeaderLinesBefore()});
        // Counted from the start found, not from the old target: with an interval of 100 and a
        // start at 130, the next search aims at 230, not 200.
        scanner.LookFor(scanner.Start() + interval);
      }
    }
  }
  index.headerLines = scanner.HeaderLines();

  std::ostringstream text;
  text << kMagic << '\n'
       << "input " << stamp.size << ' ' << stamp.mtimeSeconds << ' ' << stamp.mtimeNanoseconds
       << ' ' << stamp.headChecksum << '\n'
       << "text " << index.textSize << ' ' << index.headerLines << '\n'
       << "entries " << index.entries.size() << '\n';
  for (const IndexEntry& entry : index.entries) {
    text << entry.offset << ' ' << entry.headerLines << '\n';
  }
  // Both files or neither: each is complete and closed before either is put in place.
  std::optional<OutputFile> blocks;
  if (bgzf) {
    blocks.emplace(input + ".gzi", cancelled);
    blocks->Write(source.BgzfIndexBytes());
  }
  OutputFile out(IndexPathFor(input), cancelled);
  out.Write(text.str());
  if (blocks) blocks->Finish();
  out.Finish();
  // Last chance to cancel: from here the two commits run without asking, so a cancel cannot split
  // the pair.
  if (cancelled && cancelled()) throw OperationCancelled();
  if (blocks) blocks->Commit();
  out.Commit();
  return index;
}

std::optional<InputIndex> LoadInputIndex(const std::string& input) {
  const std::string path = IndexPathFor(input);
  struct stat st {};
  const bool found = ::stat(path.c_str(), &st) == 0;
  if (!found && errno == ENOENT) return std::nullopt;
  if (found && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
    throw RefusedInputError(path, kStreamCannotSplit);
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) throw TextFileError(path, SystemReason(errno != 0 ? errno : EIO), false);
  auto damaged = [&path, &input]() -> RefusedInputError {
    return RefusedInputError(path,
                             "not an index written by draveth index, or damaged; run "
                             "draveth index " +
                                 input + " again");
  };
  std::string magic;
  std::getline(file, magic);
  if (magic != kMagic) throw damaged();
  std::string word;
  InputStamp stamp;
  InputIndex index;
  std::size_t count = 0;
  file >> word >> stamp.size >> stamp.mtimeSeconds >> stamp.mtimeNanoseconds >> stamp.headChecksum;
  if (!file || word != "input") throw damaged();
  file >> word >> index.textSize >> index.headerLines;
  if (!file || word != "text") throw damaged();
  file >> word >> count;
  // One entry at 0 plus at most one for each header line: with 3 header lines a count of 5 is
  // refused, before the resize asks for memory.
  if (!file || word != "entries" || count == 0 ||
      count > static_cast<std::uint64_t>(index.headerLines) + 1) {
    throw damaged();
  }
  index.entries.resize(count);
  std::uint64_t last = 0;
  for (std::size_t i = 0; i < count; ++i) {
    IndexEntry& entry = index.entries[i];
    file >> entry.offset >> entry.headerLines;
    if (!file || (i == 0 && entry.offset != 0) || (i > 0 && entry.offset <= last) ||
        entry.offset > index.textSize || entry.headerLines < 0 ||
        entry.headerLines > index.headerLines) {
      throw damaged();
    }
    last = entry.offset;
  }
  // Compared after the parse, so a damaged file is reported as damaged even when the input has
  // changed too.
  if (!(StampOf(input, false) == stamp)) {
    throw RefusedInputError(
        path, "stale: " + input + " has changed since the index was made; run draveth index again");
  }
  return index;
}

}  // namespace draveth
