#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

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
  std::size_t next = 0;
  tbb::parallel_pipeline(
      slots,
      tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order,
                                          [&](tbb::flow_control& control) -> std::size_t {
                                            if (next == count) {
                                              control.stop();
                                              return 0;
                                            }
                                            const std::size_t item = next++;
                                            first(item, item % slots);
                                            return item;
                                          }) &
          tbb::make_filter<std::size_t, std::size_t>(tbb::filter_mode::parallel,
                                                     [&](std::size_t item) {
                                                       middle(item, item % slots);
                                                       return item;
                                                     }) &
          tbb::make_filter<std::size_t, void>(tbb::filter_mode::serial_in_order,
                                              [&](std::size_t item) { last(item, item % slots); }));
}

std::size_t ParallelThreads() {
  return static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
}

void WithParallelThreads(std::size_t threads, const std::function<void()>& run) {
  tbb::task_arena arena(static_cast<int>(threads));
  arena.execute(run);
}

}  // namespace draveth
