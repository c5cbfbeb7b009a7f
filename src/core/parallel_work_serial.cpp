/*
 * Carries out the work calls on the calling thread, in order, so an exception from one piece keeps
 * the later ones from starting.
 */
#include "core/parallel_work.hpp"

namespace draveth {

void ParallelRanges(std::size_t begin, std::size_t end, std::size_t /*grain*/,
                    const std::function<void(std::size_t, std::size_t)>& run) {
  // The whole range is one piece; an empty one makes no call.
  if (begin < end) run(begin, end);
}

void ParallelInvoke(const std::function<void()>& first, const std::function<void()>& second) {
  first();
  second();
}

void ParallelOrdered(std::size_t count, std::size_t slots, const OrderedStep& first,
                     const OrderedStep& middle, const OrderedStep& last) {
  for (std::size_t item = 0; item < count; ++item) {
    // slots must not be 0, or the remainder is undefined.
    first(item, item % slots);
    middle(item, item % slots);
    last(item, item % slots);
  }
}

std::size_t ParallelThreads() {
  return 1;
}

void WithParallelThreads(std::size_t /*threads*/, const std::function<void()>& run) {
  run();
}

}  // namespace draveth
