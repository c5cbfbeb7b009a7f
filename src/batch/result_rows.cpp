#include "batch/result_rows.hpp"

#include <array>
#include <charconv>
#include <exception>
#include <new>
#include <vector>

#include "batch/record_cleaning.hpp"
#include "batch/streamed_record.hpp"
#include "core/whole_numbered_score.hpp"
#include "text/text_ops.hpp"

namespace draveth {

namespace {

constexpr std::string_view kDefaultPair = "0.046 (0)";

// Every note on a record begins so, its number following.
constexpr std::string_view kNoteStart = "Record ";

std::string NoteForShortRecord(std::uint64_t recordNumber, std::size_t length,
                               const ScoringSettings& scoring) {
  // The shortest length with a hairpin value: HairpinCount(needed, W, H) == 0.
  const std::int64_t needed = -HairpinCount(0, scoring.strandWindow, scoring.hairpinWindow);
  return std::string(kNoteStart) + std::to_string(recordNumber) + " not scored: its " +
         std::to_string(length) + " residues are fewer than the " + std::to_string(needed) +
         " that the strand and hairpin windows need";
}

// "p (score)" of a whole-numbered score. Scores repeat across the records of a job, and the
// text of one takes an extended-precision exponential and two printf calls: each thread keeps
// the texts it has made.
const std::string& WholeScorePair(long double score) {
  constexpr std::size_t kKept = 4096;
  thread_local std::vector<std::string> texts(kKept);
  if (!(score >= 0 && score < static_cast<long double>(kKept))) {
    thread_local std::string text;
    text = FormatScorePair(score, -1, ",", '.');
    return text;
  }
  std::string& text = texts[static_cast<std::size_t>(score)];
  if (text.empty()) text = FormatScorePair(score, -1, ",", '.');
  return text;
}

}  // namespace

std::string DefaultScorePart(std::size_t length, bool performMrs) {
  std::string part(kDefaultPair);
  if (performMrs) {
    part += ',';
    part += kDefaultPair;
    part += ',';
    part += kDefaultPair;
    part += ",N";
  }
  part += ',';
  part += std::to_string(length);
  return part;
}

std::string MrsScorePart(long double observed, const MrsResult& mrs, std::size_t length) {
  return FormatScorePair(observed, -1, ",", '.') + ',' +
         FormatScorePair(mrs.mean, mrs.sd, ",", '.') + (IsSignificant(mrs) ? ",Y," : ",N,") +
         std::to_string(length);
}

namespace {

void AppendDecimal(std::string& text, std::uint64_t value) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.append(digits, end);
}

// Whether a cleaned sequence of `length` residues is scored (60 .. maxLength); any other gets
// the default part.
bool ScoredLength(std::size_t length, const RecordScoring& settings) {
  return length >= kMinScoredLength && static_cast<std::int64_t>(length) <= settings.maxLength;
}

// "p (score),L" of a whole-numbered score, without the randomized test.
void AppendWholeScorePart(std::string& text, long double score, std::size_t length) {
  text += WholeScorePair(score);
  text += ',';
  AppendDecimal(text, length);
}

// ScoreRecord's text appended to `text` (a row being built: no string of its own per
// record). Nothing is appended when it throws.
void AppendScorePart(std::string& text, std::string_view sequence, const RecordScoring& settings,
                     std::uint64_t recordNumber) {
  const std::size_t length = sequence.size();
  if (!ScoredLength(length, settings)) {
    text += DefaultScorePart(length, settings.performMrs);
    return;
  }
  const long double score = WholeNumberedBarrelScore(sequence, settings.scoring);
  if (!settings.performMrs) {
    AppendWholeScorePart(text, score, length);
    return;
  }
  MrsOptions options;
  options.seed = settings.mrsSeed;
  options.stream = recordNumber;
  text += MrsScorePart(score, RunMrsTest(sequence, score, settings.scoring, options), length);
}

}  // namespace

std::string ScoreRecord(std::string_view sequence, const RecordScoring& settings,
                        std::uint64_t recordNumber) {
  std::string part;
  AppendScorePart(part, sequence, settings, recordNumber);
  return part;
}

RecordOutOfMemoryError::RecordOutOfMemoryError(std::uint64_t recordNumber, std::size_t length)
    : std::runtime_error("record " + std::to_string(recordNumber) + " (" + std::to_string(length) +
                         " characters) could not be scored: out of memory"),
      recordNumber_(recordNumber),
      length_(length) {}

namespace {

// Columns 1 to 4 and the comma before the score part; the fields of a skeleton header get
// their stretches back.
void StartRow(std::uint64_t recordNumber, std::string_view header, HeaderStyle style,
              const HeaderStretches* stretches, std::string& row) {
  row.clear();
  AppendDecimal(row, recordNumber);
  // The fields are worked on where they stand (an initializer list would be copied from).
  std::array<HeaderField, 3> fields = {GiField(header), OrganismField(header, style),
                                       NameField(header, style)};
  for (HeaderField& field : fields) {
    if (stretches != nullptr) ExpandHeaderTokens(field.text, *stretches);
    row += ',';
    AppendCsvField(row, field);
  }
  row += ',';
}

// The score part of a cleaned sequence of `length` residues, from `append` (which appends
// it), into `row`: a record too short for the windows, or one whose scoring fails otherwise,
// gets the default part and a note; running out of memory or a cancel comes out.
template <typename Append>
void AppendScoreOrDefault(std::uint64_t recordNumber, std::size_t length,
                          const RecordScoring& settings, std::string& row, std::string& note,
                          const Append& append) {
  note.clear();
  try {
    append();
  } catch (const NegativeHairpinCountError&) {
    row += DefaultScorePart(length, settings.performMrs);
    note = NoteForShortRecord(recordNumber, length, settings.scoring);
  } catch (const std::bad_alloc&) {
    throw;  // fails the job (BuildRecordRowInto)
  } catch (const ScoringCancelled&) {
    throw;  // the job is cancelled: no row at all
  } catch (const std::exception& error) {
    row += DefaultScorePart(length, settings.performMrs);
    note = std::string(kNoteStart) + std::to_string(recordNumber) + " not scored: " + error.what();
  }
}

// Cuts the header off `record`, leaving its cleaned sequence there (CutHeaderAndClean), and
// starts its row: columns 1 to 4.
void CutAndStartRow(std::uint64_t recordNumber, std::string& record, const RecordScoring& settings,
                    const HeaderStretches* stretches, std::string& row) {
  // Each thread keeps the storage of the header it cut last. StartRow is done with it before
  // the scoring, during which a randomized test's wait may run other records on this thread.
  thread_local std::string header;
  CutHeaderAndClean(record, header);
  StartRow(recordNumber, header, settings.headerStyle, stretches, row);
}

void BuildRow(std::uint64_t recordNumber, std::string& record, const RecordScoring& settings,
              std::string& row, std::string& note, const HeaderStretches* stretches) {
  CutAndStartRow(recordNumber, record, settings, stretches, row);
  AppendScoreOrDefault(recordNumber, record.size(), settings, row, note,
                       [&] { AppendScorePart(row, record, settings, recordNumber); });
}

}  // namespace

void BuildRecordRowInto(std::uint64_t recordNumber, std::string& record,
                        const RecordScoring& settings, std::string& row, std::string& note,
                        const HeaderStretches* stretches) {
  try {
    BuildRow(recordNumber, record, settings, row, note, stretches);
  } catch (const std::bad_alloc&) {
    // A default row would pass for a score: the whole job fails instead.
    throw RecordOutOfMemoryError(recordNumber, record.size());
  }
}

void BuildStreamedRowInto(std::uint64_t recordNumber, std::string& record,
                          StreamedRecordScore& streamed, const RecordScoring& settings,
                          std::string& row, std::string& note, const HeaderStretches* stretches) {
  try {
    CutAndStartRow(recordNumber, record, settings, stretches, row);
    streamed.AddResidues(record);
    const auto length = static_cast<std::size_t>(streamed.Length());
    AppendScoreOrDefault(recordNumber, length, settings, row, note, [&] {
      if (!ScoredLength(length, settings)) {
        row += DefaultScorePart(length, settings.performMrs);
        return;
      }
      AppendWholeScorePart(row, streamed.Score(), length);
    });
  } catch (const std::bad_alloc&) {
    throw RecordOutOfMemoryError(recordNumber, static_cast<std::size_t>(streamed.Length()));
  }
}

void BuildTalliedRowInto(std::uint64_t recordNumber, std::string_view header,
                         std::int64_t cleanedLength, const RecordScoring& settings,
                         std::string& row, std::string& note, const HeaderStretches* stretches) {
  StartRow(recordNumber, header, settings.headerStyle, stretches, row);
  note.clear();
  row += DefaultScorePart(static_cast<std::size_t>(cleanedLength), settings.performMrs);
}

void RenumberRow(std::uint64_t made, std::uint64_t actual, std::string& row, std::string& note) {
  if (made == actual) return;
  std::string digits;
  AppendDecimal(digits, made);
  std::string number;
  AppendDecimal(number, actual);
  // The row begins with its ID; the note, after its opening words, with the same number.
  row.replace(0, digits.size(), number);
  if (!note.empty()) note.replace(kNoteStart.size(), digits.size(), number);
}

RecordRow BuildRecordRow(std::uint64_t recordNumber, std::string record,
                         const RecordScoring& settings) {
  RecordRow result;
  BuildRecordRowInto(recordNumber, record, settings, result.row, result.note);
  return result;
}

}  // namespace draveth
