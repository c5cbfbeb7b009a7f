// The input stage of the single-sequence analyzer on any pasted text: descriptor, cleaning,
// upper-casing, substitution and the readability test must agree with one another.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "single/sequence_input.hpp"
#include "text/text_ops.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const draveth::SequenceInput input = draveth::PrepareSequenceInput(text);
  if (input.length != draveth::Utf8CharacterCount(input.sequence)) std::abort();
  const bool readable = draveth::IsLettersOnly(input.sequence) &&
                        input.length >= draveth::kMinSequenceLength &&
                        input.length <= draveth::kMaxSequenceLength;
  if (input.readable != readable) std::abort();
  if (input.descriptor.find_first_of("\r\n") != std::string_view::npos) std::abort();
  return 0;
}
