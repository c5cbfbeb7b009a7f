#include "text/gzip_inflate.hpp"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace draveth {

namespace {

// Compressed bytes asked of the source at a time: large enough that the source's cost per call
// (a read(2), a pipe relay) does not count.
constexpr std::size_t kInputBytes = 1 << 20;

}  // namespace

struct GzipInflate::State {
  inflate_state inflate;
};

GzipInflate::GzipInflate(Source source)
    : source_(std::move(source)),
      state_(std::make_unique<State>()),
      input_(std::make_unique<unsigned char[]>(kInputBytes)) {
  isal_inflate_init(&state_->inflate);
  state_->inflate.crc_flag = ISAL_GZIP;
  state_->inflate.next_in = input_.get();
  state_->inflate.avail_in = 0;
}

GzipInflate::~GzipInflate() = default;

bool GzipInflate::Refill() {
  if (sourceEnded_) return false;
  inflate_state& s = state_->inflate;
  // The inflater has taken all it was given (it keeps what it needs of a member internally).
  const std::size_t got = source_(input_.get(), kInputBytes);
  if (got == 0) {
    sourceEnded_ = true;
    return false;
  }
  taken_ += got;
  s.next_in = input_.get();
  s.avail_in = static_cast<std::uint32_t>(got);
  return true;
}

// After a member's trailer: what follows must be another member, or nothing.
void GzipInflate::StartNextMember() {
  inflate_state& s = state_->inflate;
  while (s.avail_in == 0) {
    if (!Refill()) {
      finished_ = true;
      return;
    }
  }
  std::uint8_t* nextIn = s.next_in;
  const std::uint32_t availIn = s.avail_in;
  isal_inflate_reset(&s);
  s.crc_flag = ISAL_GZIP;
  s.next_in = nextIn;
  s.avail_in = availIn;
}

std::size_t GzipInflate::Read(char* buffer, std::size_t capacity) {
  inflate_state& s = state_->inflate;
  std::size_t produced = 0;
  while (produced == 0 && capacity > 0 && !finished_) {
    if (s.block_state == ISAL_BLOCK_FINISH) {
      StartNextMember();
      continue;
    }
    if (s.avail_in == 0 && !Refill()) throw GzipDataError();  // cut inside a member
    s.next_out = reinterpret_cast<std::uint8_t*>(buffer);
    s.avail_out = static_cast<std::uint32_t>(
        std::min<std::size_t>(capacity, std::numeric_limits<std::uint32_t>::max()));
    const std::uint32_t room = s.avail_out;
    const int result = isal_inflate(&s);
    // A gzip member never asks for a preset dictionary; one that does is not gzip.
    if (result < 0 || result == ISAL_NEED_DICT) throw GzipDataError();
    produced = room - s.avail_out;
  }
  return produced;
}

}  // namespace draveth
