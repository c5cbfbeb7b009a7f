// Work spread over the cores where the build has a thread pool (oneTBB), and run in order on
// the calling thread where it has none (the WebAssembly engine, whose parallelism is several
// workers over parts of a file). Callers get the same results either way: they must not
// depend on how the range is cut. Standard library only in this header.
#pragma once

#include <cstddef>
#include <functional>

namespace draveth {

// Calls `run(begin, end)` on sub-ranges that together cover [begin, end) once, each of about
// `grain` indices (oneTBB's blocked_range rule), possibly at the same time on several threads.
void ParallelRanges(std::size_t begin, std::size_t end, std::size_t grain,
                    const std::function<void(std::size_t, std::size_t)>& run);

// Runs `first` and `second`, possibly at the same time; returns when both have returned.
void ParallelInvoke(const std::function<void()>& first, const std::function<void()>& second);

// A step of ParallelOrdered: called with the item (0 .. count - 1) and its slot.
using OrderedStep = std::function<void(std::size_t item, std::size_t slot)>;

// Runs items 0 .. count - 1 through three steps: `first` on one item at a time in item order,
// then `middle`, possibly on several items at the same time, then `last` on one item at a time
// in item order. At most `slots` (>= 1) items are between their first step and the end of
// their last; an item's slot is item % slots, so a caller's per-slot storage is never used by
// two items at once. A step that throws stops the run (some later items may have run some
// steps) and the exception is rethrown here.
void ParallelOrdered(std::size_t count, std::size_t slots, const OrderedStep& first,
                     const OrderedStep& middle, const OrderedStep& last);

// The threads that may work on the calls above made from here (1 where there is no pool).
std::size_t ParallelThreads();

// Runs `run` on the calling thread with at most `threads` (>= 1) threads working on what it
// spreads with the calls above (a oneTBB arena of its own; where there is no pool, as it is).
void WithParallelThreads(std::size_t threads, const std::function<void()>& run);

}  // namespace draveth
