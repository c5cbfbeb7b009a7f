// A record whose scoring runs out of memory fails the row with an error naming the record,
// instead of the default row. Memory is made to run out by this test program's own operator
// new, which refuses large blocks while a test asks it to; nothing else in this program uses it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "batch/result_rows.hpp"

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

}  // namespace
}  // namespace draveth
