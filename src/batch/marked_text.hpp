// The common part of the two skeleton builders (sequence_tally.hpp, header_skeleton.hpp): text
// that streams in is held back until no later mark can reach it, then settled byte range by
// byte range as kept (near a mark) or stretch (everything else). No Qt, no I/O.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace draveth {

class MarkedText {
 public:
  // The bytes not yet settled, the newest last; append to it, then Cover and Settle.
  std::string& Held() noexcept { return held_; }
  // The position in the whole text of Held()[i].
  std::uint64_t PositionOf(std::size_t i) const noexcept { return heldStart_ + i; }

  // Bytes [first, last] of the whole text are kept as they stand. `first` must not lie before
  // the bytes held.
  void Cover(std::uint64_t first, std::uint64_t last) {
    Span span{first, last};
    while (!covered_.empty() && covered_.back().last + 1 >= span.first) {
      span.first = std::min(span.first, covered_.back().first);
      span.last = std::max(span.last, covered_.back().last);
      covered_.pop_back();
    }
    covered_.push_back(span);
  }

  // Settles Held()[0, upTo) in order: `keep(bytes)` for covered ranges, `stretch(bytes)` for
  // the others; those bytes then leave Held().
  template <class Keep, class Stretch>
  void Settle(std::size_t upTo, Keep&& keep, Stretch&& stretch) {
    const std::uint64_t end = heldStart_ + upTo;
    std::uint64_t at = heldStart_;
    std::size_t span = 0;
    while (at < end) {
      while (span < covered_.size() && covered_[span].last < at) ++span;
      const std::string_view rest(held_.data() + (at - heldStart_), end - at);
      const bool covered = span < covered_.size() && covered_[span].first <= at;
      const std::uint64_t stop = covered                  ? std::min(end, covered_[span].last + 1)
                                 : span < covered_.size() ? std::min(end, covered_[span].first)
                                                          : end;
      if (covered) {
        keep(rest.substr(0, stop - at));
      } else {
        stretch(rest.substr(0, stop - at));
      }
      at = stop;
    }
    covered_.erase(covered_.begin(), std::find_if(covered_.begin(), covered_.end(),
                                                  [end](const Span& s) { return s.last >= end; }));
    held_.erase(0, upTo);
    heldStart_ = end;
  }

 private:
  struct Span {
    std::uint64_t first;
    std::uint64_t last;
  };
  std::string held_;
  std::uint64_t heldStart_ = 0;
  std::vector<Span> covered_;  // merged, in order; none ends before heldStart_
};

}  // namespace draveth
