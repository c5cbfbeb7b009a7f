// A record whose scoring runs out of memory fails the row with an error naming the record,
// instead of the default row. Memory is made to run out by this test program's own operator
// new, which refuses large blocks while a test asks it to; nothing else in this program uses it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "batch/result_rows.hpp"
#include "batch/scoring_pipeline.hpp"
#include "support/temp_folder.hpp"

namespace {

std::atomic<std::size_t> gRefuseFrom{0};  // 0: every size is served

}  // namespace

void* operator new(std::size_t size) {
  const std::size_t limit = gRefuseFrom.load(std::memory_order_relaxed);
  if (limit != 0 && size >= limit) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
// GCC takes the free() below for a mismatch with operator new; here both sides use malloc.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace draveth {
namespace {

class RefuseLargeBlocks {
 public:
  explicit RefuseLargeBlocks(std::size_t from) { gRefuseFrom = from; }
  ~RefuseLargeBlocks() { gRefuseFrom = 0; }
};

TEST(OutOfMemory, FailsTheRowNamingTheRecordInsteadOfADefaultRow) {
  std::string record = ">gi|7|big [E]\n";
  // Below the length that is scored in constant memory, so the scorer needs arrays of its own.
  record.append(60000, 'M');
  RecordScoring settings;
  settings.maxLength = 1'000'000;
  for (const bool mrs : {false, true}) {
    settings.performMrs = mrs;
    std::string text = record;  // copied before memory runs short
    RefuseLargeBlocks refuse(100000);
    try {
      const RecordRow row = BuildRecordRow(7, std::move(text), settings);
      ADD_FAILURE() << "scored without memory: " << row.row << " note: " << row.note;
    } catch (const RecordOutOfMemoryError& error) {
      EXPECT_EQ(std::string(error.what()),
                "record 7 (60000 characters) could not be scored: out of memory");
    }
  }
  // With memory the same record is scored.
  settings.performMrs = false;
  EXPECT_NO_THROW(BuildRecordRow(7, record, settings));
}

// A record over the length limit is counted, never held: a 48 MB line is read with every
// allocation of 24 MB or more refused, and gives its default row with its length.
TEST(OutOfMemory, ARecordOverTheLimitIsNeverHeldWhole) {
  test_files::TempFolder folder;
  const std::string path = (folder.path() / "huge.fasta").string();
  constexpr std::size_t kResidues = std::size_t{48} << 20;
  {
    std::ofstream out(path, std::ios::binary);
    out << ">gi|3|huge| one line [M]\n";
    const std::string block(std::size_t{1} << 20, 'M');
    for (std::size_t i = 0; i < kResidues / block.size(); ++i) out << block;
    out << "\n";
  }
  RecordScoring settings;
  settings.maxLength = 4000;
  std::vector<std::string> rows;
  RecordReader reader(path, 1);
  RefuseLargeBlocks refuse(std::size_t{24} << 20);
  RunScoringPipeline(reader, settings, {}, {}, [&rows](const RowBatch& batch) {
    rows.insert(rows.end(), batch.rows.begin(), batch.rows.end());
  });
  EXPECT_EQ(rows, std::vector<std::string>{"1,gi.3,\"M\",\"one line\",0.046 (0),50331648"});
}

}  // namespace
}  // namespace draveth
