#include "batch/uniprot_header.hpp"

#include <initializer_list>

namespace draveth {

namespace {

constexpr std::string_view::size_type kNone = std::string_view::npos;

std::optional<std::string_view> NonEmpty(std::string_view text) {
  if (text.empty()) return std::nullopt;
  return text;
}

// The text after `tag` (searched from `from`) up to the first tag of `ends`, in that order of
// preference, that follows it; to the end of `header` when none does.
std::optional<std::string_view> TaggedValue(std::string_view header, std::size_t from,
                                            std::string_view tag,
                                            std::initializer_list<std::string_view> ends) {
  const std::size_t at = header.find(tag, from);
  if (at == kNone) return std::nullopt;
  const std::size_t begin = at + tag.size();
  for (std::string_view end : ends) {
    if (const std::size_t stop = header.find(end, begin); stop != kNone) {
      return NonEmpty(header.substr(begin, stop - begin));
    }
  }
  return NonEmpty(header.substr(begin));
}

// UniProtKB headers: position just past the second "|", where the entry name starts.
std::optional<std::size_t> EntryNameStart(std::string_view header) {
  const std::size_t first = header.find('|');
  if (first == kNone) return std::nullopt;
  const std::size_t second = header.find('|', first + 1);
  if (second == kNone) return std::nullopt;
  return second + 1;
}

// UniRef headers start with the cluster ID, e.g. "UniRef90_P0A910".
bool IsUniRef(std::string_view header) {
  const std::size_t blank = header.find(' ');
  return header.starts_with("UniRef") && header.substr(0, blank).find('_') != kNone;
}

}  // namespace

std::optional<std::string_view> UniProtOrganism(std::string_view header) {
  if (IsUniRef(header)) return TaggedValue(header, 0, " Tax=", {" TaxID=", " RepID="});
  const auto entry = EntryNameStart(header);
  if (!entry) return std::nullopt;
  return TaggedValue(header, *entry, " OS=", {" OX=", " GN=", " PE=", " SV="});
}

std::optional<std::string_view> UniProtName(std::string_view header) {
  const bool uniRef = IsUniRef(header);
  std::size_t from = 0;
  if (!uniRef) {
    const auto entry = EntryNameStart(header);
    if (!entry) return std::nullopt;
    from = *entry;
  }
  const std::size_t end = header.find(uniRef ? " n=" : " OS=", from);
  if (end == kNone) return std::nullopt;
  const std::size_t blank = header.find(' ', from);  // ends the entry name or cluster ID
  if (blank >= end) return std::nullopt;
  return NonEmpty(header.substr(blank + 1, end - blank - 1));
}

}  // namespace draveth
