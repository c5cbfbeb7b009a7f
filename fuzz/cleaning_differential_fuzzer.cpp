// The linear accession-title removal of both tools against the step-by-step loops, on any
// text (upper-cased for the record cleaning, as the batch scorer does).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/accession_title_loops.hpp"
#include "text/accession_titles.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // the loops are quadratic
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string upper = draveth::reference::UpperAscii(text);
  if (draveth::RemoveRecordAccessionTitles(upper) != draveth::reference::RecordLoop(upper)) {
    std::abort();
  }
  for (const char* phrase : {"complete sequence", "complete genome"}) {
    if (draveth::RemoveTitlesUntilQuiet(text, phrase) !=
        draveth::reference::QuietLoop(text, phrase)) {
      std::abort();
    }
  }
  return 0;
}
