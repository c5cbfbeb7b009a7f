/*
 * Turns the text boxes of a form into checked settings, then into an analysis with its caption and
 * gridline columns. AnalyzeForm runs CheckAnalysisForm first and touches the sequence bytes only
 * when settings came back. The bytes are then decoded to lines, joined and prepared as input, and
 * analysed if readable. Refusals and the exceptions caught here end up as text in the result's
 * error field.
 */
#include "wasm/web_analysis.hpp"

#include <new>

#include "cli/number_options.hpp"
#include "core/number_format.hpp"
#include "core/rounding.hpp"
#include "single/plot_geometry.hpp"
#include "text/file_error.hpp"
#include "text/line_decoder.hpp"
#include "text/text_ops.hpp"

namespace draveth::web {

namespace {

constexpr int kResiduesPerGridline = 50;

// Checks only that the text is a whole number; `range` is just wording for the message, so callers
// must test the limits themselves. `error` is written only on failure.
std::optional<int> WindowNumber(const std::string& name, const std::string& text,
                                const std::string& range, std::string& error) {
  const std::optional<int> value = ParseWholeNumber(text);
  if (!value) {
    error = name + ": " + NotAnIntegerMessage(cli::OneLine(text)) + " Accepted: " + range + ".";
  }
  return value;
}

// The lines of a text as the command line reads a file: a byte-order mark, else UTF-8 or
// Windows-1252 per line; CR LF, LF or CR. Throws NotTextError.
std::vector<std::string> DecodedLines(std::string_view bytes) {
  std::vector<std::string> lines;
  LineDecoder decoder([&lines](std::string_view line) { lines.emplace_back(line); });
  decoder.Feed(bytes);
  decoder.Finish();
  return lines;
}

}  // namespace

CheckedAnalysisForm CheckAnalysisForm(const AnalysisForm& form) {
  CheckedAnalysisForm checked;
  const auto strand = WindowNumber("Strand window", form.strandWindow,
                                   "whole numbers from " + std::to_string(kMinStrandWindow) +
                                       " to " + std::to_string(kMaxStrandWindow),
                                   checked.error);
  if (!strand) return checked;
  if (!IsStrandWindowAccepted(*strand)) {
    checked.error = kStrandWindowMessage;
    return checked;
  }
  // The strand window has to be accepted first, because the lower bound quoted here is its
  // negative: a strand window of 10 gives "from -10 up".
  const auto hairpin = WindowNumber(
      "Hairpin window", form.hairpinWindow,
      "whole numbers from " + std::to_string(-*strand) + " up, within the sequence's length",
      checked.error);
  if (!hairpin) return checked;
  if (const auto refusal = HairpinWindowRefusal(*strand, *hairpin)) {
    checked.error = *refusal;
    return checked;
  }
  if (!form.seed.empty()) {
    checked.seed = ParseWholeNumber<std::uint64_t>(form.seed);
    if (!checked.seed) {
      checked.error = cli::NumberRefusal("Seed", cli::kSeedRange, form.seed);
      return checked;
    }
  }
  // Filled in last, so a form refused at any step leaves `settings` empty, which is what
  // AnalyzeForm tests.
  checked.settings = AnalysisSettings{*strand, *hairpin, form.useCisa};
  return checked;
}

// The span is cut into equal parts and only the inner borders are returned: a span of 200 gives 4
// parts and columns at 1/4, 1/2 and 3/4 of the pane. A span below 100 gives none, and the loop
// body never divides by zero.
std::vector<int> GridColumns(int length) {
  const int gridlines = ResidueAxisSpan(length) / kResiduesPerGridline;
  std::vector<int> columns;
  for (int k = 1; k < gridlines; ++k) {
    columns.push_back(RoundToInt(static_cast<long double>(kPaneWidth) / gridlines * k));
  }
  return columns;
}

WebAnalysis AnalyzeForm(const AnalysisForm& form) {
  WebAnalysis result;
  const CheckedAnalysisForm checked = CheckAnalysisForm(form);
  if (!checked.settings) {
    result.error = checked.error;
    return result;
  }
  result.settings = *checked.settings;
  try {
    result.input = PrepareSequenceInput(JoinInputLines(DecodedLines(form.bytes)));
    // Set before the readability test, so a refused sequence still has its axis and gridlines.
    result.axisSpan = ResidueAxisSpan(static_cast<int>(result.input.length));
    result.gridColumns = GridColumns(static_cast<int>(result.input.length));
    if (!result.input.readable) {
      result.error = kUnreadableSequenceMessage;
      return result;
    }
    result.analysis = AnalyzeSequence(result.input.sequence, result.settings, '.', checked.seed);
  } catch (const NotTextError& error) {
    result.error = form.inputName.empty()
                       ? std::string(error.what())
                       : TextFileError(form.inputName, error.what(), false).what();
    return result;
  } catch (const AnalysisSettingsError& error) {
    result.error = error.what();
    return result;
  } catch (const std::bad_alloc&) {
    result.error = "out of memory";
    return result;
  }
  result.caption = "\u03B2B Score = " + FormatFixed(result.analysis.barrelScore, 2);
  return result;
}

}  // namespace draveth::web
