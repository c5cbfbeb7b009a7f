#include "core/parallel_work.hpp"

namespace draveth {

void ParallelRanges(std::size_t begin, std::size_t end, std::size_t /*grain*/,
                    const std::function<void(std::size_t, std::size_t)>& run) {
  if (begin < end) run(begin, end);
}

void ParallelInvoke(const std::function<void()>& first, const std::function<void()>& second) {
  first();
  second();
}

}  // namespace draveth
