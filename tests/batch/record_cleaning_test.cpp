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
  const std::vector<std::string> records = {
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
    SCOPED_TRACE(text);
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
