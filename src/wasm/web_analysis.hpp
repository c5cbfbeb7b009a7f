// The analyzer of the web page: the settings as the page's boxes hold them, checked with the
// command line's messages, then the input stage and the analysis of src/single. No browser
// code: the bindings (web_engine.cpp) turn these values into JavaScript objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "single/analysis_settings.hpp"
#include "single/sequence_analysis.hpp"
#include "single/sequence_input.hpp"

namespace draveth::web {

// The boxes of the page, as typed.
struct AnalysisForm {
  std::string bytes;      // pasted or dropped sequence or FASTA record, as stored
  std::string inputName;  // the dropped file's name, or empty for pasted text
  std::string strandWindow = "10";
  std::string hairpinWindow = "5";
  bool useCisa = true;
  std::string seed;  // empty: clock-seeded shuffles
};

struct WebAnalysis {
  std::string error;  // a refused setting or an unreadable sequence; empty when analysed
  SequenceInput input;
  AnalysisSettings settings;
  SequenceAnalysis analysis;
  std::string caption;           // "βB Score = 83.63"
  int axisSpan = 0;              // residues across a pane
  std::vector<int> gridColumns;  // pane columns of the residue gridlines, 50 residues apart
};

// The settings, or the message that refuses them (the command line's texts, with the box's
// name where the command line names its option).
struct CheckedAnalysisForm {
  std::optional<AnalysisSettings> settings;
  std::optional<std::uint64_t> seed;
  std::string error;
};
CheckedAnalysisForm CheckAnalysisForm(const AnalysisForm& form);

// The whole analysis of the form's text. Never throws for bad input: `error` says what is
// wrong, and `input` still holds the descriptor and length of a sequence that was refused.
WebAnalysis AnalyzeForm(const AnalysisForm& form);

// The columns of the dotted residue gridlines of a pane for a sequence of `length` residues,
// labelled 50, 100, ... in order.
std::vector<int> GridColumns(int length);

}  // namespace draveth::web
