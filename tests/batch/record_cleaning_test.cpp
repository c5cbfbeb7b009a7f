// The one-pass cleaning of a record against the step-by-step rules.
#include "batch/record_cleaning.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/header_fields.hpp"
#include "text/text_ops.hpp"

namespace draveth {
namespace {

// The one-pass form must give what the three steps give, also where an accession title
// sends it down the step-by-step way.
TEST(CutHeaderAndClean, EqualsExtractHeaderUpperCaseAndClean) {
  // Records over a megabyte are filtered where they stand, the others beside them; a short
  // record after a long one reuses the longer buffer.
  const std::string huge(std::size_t{3} << 19, 'k');
  const std::vector<std::string> records = {
      ">big\n" + huge + "acd\r\nxyz*",
      ">big\n" + huge + " nc_0001 complete genome mkv",
      "mkv" + huge.substr(0, 5000) + "u_y",
      "",
      "mkv acd\r\nxyz*-bjouz\r\n",
      ">gi|1|ref|x| name [Org]\nacdefGHIKL\n",
      "pre>h|a|b\nmkvnc_1 foo complete sequence ACDE",
      ">h\nC_xy acdef",
      ">h\nAC_xyACDEF COMPLETE GENOME kk",
      "x\r\n>h\r\nac_ complete sequence mk\r\n",
      ">only a header",
      "\xC3\xA9>caf\xC3\xA9 [\xC3\xA9]\nm\xC3\xA9k_c",
  };
  for (const std::string& text : records) {
    SCOPED_TRACE(text.substr(0, 80));
    std::string stepwise = text;
    const std::string header = ExtractHeader(stepwise);
    stepwise = ToUpperAscii(stepwise);
    CleanRecordText(stepwise);
    std::string fused = text;
    EXPECT_EQ(CutHeaderAndClean(fused), header);
    EXPECT_EQ(fused, stepwise);
  }
}

}  // namespace
}  // namespace draveth
