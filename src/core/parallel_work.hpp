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

}  // namespace draveth
