// The batch row of one record: header fields, cleaning and scoring under settings taken from
// the first bytes (strand window 6..19, hairpin window -W..W+10, CISA or ABLA, GenBank or
// Protein Data Bank headers, and for short records the seeded randomized test).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "batch/result_rows.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  draveth::RecordScoring settings;
  const int w = 6 + data[0] % 14;
  settings.scoring.strandWindow = w;
  settings.scoring.hairpinWindow = -w + data[1] % (2 * w + 11);
  settings.scoring.useCisa = (data[2] & 1) != 0;
  settings.headerStyle = static_cast<draveth::HeaderStyle>((data[2] >> 1) % 3);
  settings.performMrs = (data[2] & 4) != 0 && size < 600;
  settings.mrsSeed = data[2];
  settings.maxLength = (data[2] & 8) != 0 ? 0 : 4000;
  const std::string record(reinterpret_cast<const char*>(data) + 3, size - 3);
  const draveth::RecordRow row = draveth::BuildRecordRow(1, record, settings);
  if (row.row.rfind("1,", 0) != 0) std::abort();
  if (row.row.find_first_of("\r\n") != std::string::npos) std::abort();
  return 0;
}
