#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <atomic>
#include <vector>

#include "core/parallel_work.hpp"

namespace draveth {

void ParallelRanges(std::size_t begin, std::size_t end, std::size_t grain,
                    const std::function<void(std::size_t, std::size_t)>& run) {
  tbb::parallel_for(tbb::blocked_range<std::size_t>(begin, end, grain),
                    [&](const tbb::blocked_range<std::size_t>& r) { run(r.begin(), r.end()); });
}

void ParallelInvoke(const std::function<void()>& first, const std::function<void()>& second) {
  tbb::parallel_invoke(first, second);
}

void ParallelOrdered(std::size_t count, std::size_t slots, const OrderedStep& first,
                     const OrderedStep& middle, const OrderedStep& last) {
  if (count == 0) return;
  // The pipeline lets at most `slots` items live at once, from the input step to the end of
  // the last, and its ordered steps take the items in input order: an item's slot is free.
  // The steps also hand over through atomics of this call (a release at each step's end, an
  // acquire at the next one's start): oneTBB's own hand-overs are invisible to the thread
  // sanitizer, which would otherwise take every value a step leaves to the next for a race.
  std::atomic<std::size_t> firstOrder{0}, lastOrder{0};
  std::vector<std::atomic<std::size_t>> slotOrder(slots);
  std::size_t next = 0;
  firstOrder.store(0, std::memory_order_release);  // what the caller set up, for the first step
  tbb::parallel_pipeline(slots,
                         tbb::make_filter<void, std::size_t>(
                             tbb::filter_mode::serial_in_order,
                             [&](tbb::flow_control& control) -> std::size_t {
                               (void)firstOrder.load(std::memory_order_acquire);
                               if (next == count) {
                                 control.stop();
                                 return 0;
                               }
                               const std::size_t item = next++;
                               (void)slotOrder[item % slots].load(std::memory_order_acquire);
                               first(item, item % slots);
                               slotOrder[item % slots].store(item, std::memory_order_release);
                               firstOrder.store(next, std::memory_order_release);
                               return item;
                             }) &
                             tbb::make_filter<std::size_t, std::size_t>(
                                 tbb::filter_mode::parallel,
                                 [&](std::size_t item) {
                                   (void)slotOrder[item % slots].load(std::memory_order_acquire);
                                   middle(item, item % slots);
                                   slotOrder[item % slots].store(item, std::memory_order_release);
                                   return item;
                                 }) &
                             tbb::make_filter<std::size_t, void>(
                                 tbb::filter_mode::serial_in_order, [&](std::size_t item) {
                                   (void)lastOrder.load(std::memory_order_acquire);
                                   (void)slotOrder[item % slots].load(std::memory_order_acquire);
                                   last(item, item % slots);
                                   slotOrder[item % slots].store(item, std::memory_order_release);
                                   lastOrder.store(item + 1, std::memory_order_release);
                                 }));
  // What the steps wrote is the caller's again.
  (void)lastOrder.load(std::memory_order_acquire);
  for (const auto& order : slotOrder) (void)order.load(std::memory_order_acquire);
}

std::size_t ParallelThreads() {
  return static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
}

void WithParallelThreads(std::size_t threads, const std::function<void()>& run) {
  tbb::task_arena arena(static_cast<int>(threads));
  arena.execute(run);
}

}  // namespace draveth
