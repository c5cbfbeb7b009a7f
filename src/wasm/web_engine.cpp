// The JavaScript face of the web engine (embind): plain objects in, plain objects out. The
// page's workers load this module; everything they compute comes from here.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "batch/record_range.hpp"
#include "single/plot_geometry.hpp"
#include "wasm/web_analysis.hpp"
#include "wasm/web_batch_part.hpp"

namespace draveth::web {
namespace {

using emscripten::val;

std::string Text(const val& object, const char* key, const char* fallback = "") {
  const val value = object[key];
  return value.isUndefined() || value.isNull() ? std::string(fallback) : value.as<std::string>();
}

bool Flag(const val& object, const char* key) {
  const val value = object[key];
  return !value.isUndefined() && value.as<bool>();
}

// Bytes handed over as a Uint8Array, copied into `bytes` in the module's memory (its storage
// kept: a job fed block after block zero-fills only when a block is larger than all before).
std::string_view BytesInto(const val& array, std::string& bytes) {
  bytes.resize(array["length"].as<std::size_t>());
  val view(
      emscripten::typed_memory_view(bytes.size(), reinterpret_cast<unsigned char*>(bytes.data())));
  view.call<void>("set", array);
  return bytes;
}

std::string Bytes(const val& array) {
  std::string bytes;
  BytesInto(array, bytes);
  return bytes;
}

val Points(const std::vector<PlotPoint>& points) {
  val flat = val::array();
  for (std::size_t i = 0; i < points.size(); ++i) {
    flat.set(2 * i, points[i].x);
    flat.set(2 * i + 1, points[i].y);
  }
  return flat;
}

val Lines(const std::vector<std::string>& lines) {
  val array = val::array();
  for (std::size_t i = 0; i < lines.size(); ++i) array.set(i, lines[i]);
  return array;
}

val Analyze(const val& form) {
  AnalysisForm input;
  input.bytes = Bytes(form["bytes"]);
  input.inputName = Text(form, "name");
  input.strandWindow = Text(form, "strandWindow", "10");
  input.hairpinWindow = Text(form, "hairpinWindow", "5");
  input.useCisa = Text(form, "abundances", "CISA") != "ABLA";
  input.seed = Text(form, "seed");
  const WebAnalysis result = AnalyzeForm(input);
  val out = val::object();
  out.set("error", result.error);
  out.set("descriptor", result.input.descriptor);
  out.set("length", static_cast<double>(result.input.length));
  out.set("readable", result.input.readable);
  out.set("sequence", result.input.sequence);
  out.set("axisSpan", result.axisSpan);
  val grid = val::array();
  for (std::size_t i = 0; i < result.gridColumns.size(); ++i) grid.set(i, result.gridColumns[i]);
  out.set("gridColumns", grid);
  out.set("report", Lines(result.analysis.report));
  out.set("strandList", Lines(result.analysis.strandList));
  out.set("hairpinList", Lines(result.analysis.hairpinList));
  out.set("strandPoints", Points(result.analysis.strandPoints));
  out.set("hairpinPoints", Points(result.analysis.hairpinPoints));
  out.set("caption", result.caption);
  out.set("strandWindow", result.settings.strandWindow);
  return out;
}

val Cursor(int x, const std::string& sequence, int strandWindow) {
  const CursorReadout readout = ReadCursor(x, kPaneWidth, sequence, strandWindow);
  val out = val::object();
  out.set("residue", readout.residueNumber);
  out.set("window", readout.window);
  return out;
}

BatchForm FormOf(const val& form) {
  BatchForm input;
  input.strandWindow = Text(form, "strandWindow", "10");
  input.hairpinWindow = Text(form, "hairpinWindow", "5");
  input.useCisa = Text(form, "abundances", "CISA") != "ABLA";
  input.source = Text(form, "source", "genbank");
  input.maxLength = Text(form, "maxLength", "4000");
  input.mrs = Flag(form, "mrs");
  input.seed = Text(form, "seed");
  return input;
}

std::string BatchFormError(const val& form) {
  return CheckBatchForm(FormOf(form)).error;
}

std::string BatchHeader(const val& form) {
  const CheckedBatchForm checked = CheckBatchForm(FormOf(form));
  return checked.scoring ? ResultsHeaderLine(*checked.scoring) : std::string();
}

std::uint64_t PieceEnd(double to) {
  return to < 0 ? RecordRange::kToTheEnd : static_cast<std::uint64_t>(to);
}

// A piece of a batch run as a worker reads it (BatchPart): bytes [from, to) of the file (to <
// 0: to its end), with `headerLinesBefore` header lines before it (< 0: not known yet). The
// form is checked by the caller first (batchFormError). Errors come back as texts, not
// exceptions.
class PieceJob {
 public:
  PieceJob(const val& form, std::string name, double from, double to, double headerLinesBefore) {
    CheckedBatchForm checked = CheckBatchForm(FormOf(form));
    if (!checked.scoring) throw std::invalid_argument(checked.error);
    part_ = std::make_unique<BatchPart>(*checked.scoring, std::move(name),
                                        static_cast<std::uint64_t>(from), PieceEnd(to),
                                        static_cast<std::int64_t>(headerLinesBefore));
  }
  double readOffset() const { return static_cast<double>(part_->ReadOffset()); }
  // The bytes taken of `bytes` (which start at readOffset()); -1 after an error (error() says
  // it; the piece is then over).
  double feed(const val& bytes) {
    std::size_t taken = 0;
    return Guard([&] { taken = part_->Feed(BytesInto(bytes, fed_)); }) ? static_cast<double>(taken)
                                                                       : -1;
  }
  bool finish() {
    return Guard([&] { part_->Finish(); });
  }
  bool done() const { return part_->Done(); }
  bool counted() const { return part_->Counted(); }
  double headerLines() const { return static_cast<double>(part_->HeaderLines()); }
  bool numbered() const { return part_->Numbered(); }
  bool numberFrom(double headerLinesBefore) {
    return Guard([&] { part_->NumberFrom(static_cast<std::int64_t>(headerLinesBefore)); });
  }
  double records() const { return static_cast<double>(part_->RecordsScored()); }
  std::string error() const { return error_; }
  // The rows as UTF-8 bytes (a Uint8Array of their own): the page joins them into the CSV
  // without decoding and encoding them again.
  val takeRows() {
    const std::string rows = part_->TakeRows();
    return val::global("Uint8Array")
        .new_(val(emscripten::typed_memory_view(
            rows.size(), reinterpret_cast<const unsigned char*>(rows.data()))));
  }
  std::string takeNotes() { return part_->TakeNotes(); }

 private:
  template <typename Step>
  bool Guard(Step step) {
    try {
      step();
      return true;
    } catch (const std::bad_alloc&) {
      error_ = "out of memory";
    } catch (const std::exception& error) {
      error_ = error.what();
    }
    return false;
  }
  std::unique_ptr<BatchPart> part_;
  std::string error_;
  std::string fed_;  // the block being fed
};

// The header lines that start in bytes [from, to) of a file, read from readOffset() on: what
// the pieces after need before a seeded randomized test can number their records.
class PieceCount {
 public:
  PieceCount(double from, double to)
      : range_(static_cast<std::uint64_t>(from), PieceEnd(to), -1, RecordRange::Purpose::kCount) {}
  double readOffset() const { return static_cast<double>(range_.ReadOffset()); }
  double feed(const val& bytes) { return static_cast<double>(range_.Feed(BytesInto(bytes, fed_))); }
  void endOfText() { range_.EndOfText(); }
  bool counted() const { return range_.Counted(); }
  double headerLines() const { return static_cast<double>(range_.HeaderLines()); }

 private:
  RecordRange range_;
  std::string fed_;
};

val Kind(const val& head, const val& tail, const std::string& name) {
  val out = val::object();
  try {
    out.set("kind", InputKind(Bytes(head), Bytes(tail), name));
  } catch (const std::exception& error) {
    out.set("error", std::string(error.what()));
  }
  return out;
}

}  // namespace
}  // namespace draveth::web

EMSCRIPTEN_BINDINGS(draveth_engine) {
  using namespace draveth::web;
  emscripten::function("analyze", &Analyze);
  emscripten::function("cursor", &Cursor);
  emscripten::function("batchFormError", &BatchFormError);
  emscripten::function("batchHeader", &BatchHeader);
  emscripten::function("inputKind", &Kind);
  emscripten::class_<PieceJob>("PieceJob")
      .constructor<const emscripten::val&, std::string, double, double, double>()
      .function("readOffset", &PieceJob::readOffset)
      .function("feed", &PieceJob::feed)
      .function("finish", &PieceJob::finish)
      .function("done", &PieceJob::done)
      .function("counted", &PieceJob::counted)
      .function("headerLines", &PieceJob::headerLines)
      .function("numbered", &PieceJob::numbered)
      .function("numberFrom", &PieceJob::numberFrom)
      .function("records", &PieceJob::records)
      .function("error", &PieceJob::error)
      .function("takeRows", &PieceJob::takeRows)
      .function("takeNotes", &PieceJob::takeNotes);
  emscripten::class_<PieceCount>("PieceCount")
      .constructor<double, double>()
      .function("readOffset", &PieceCount::readOffset)
      .function("feed", &PieceCount::feed)
      .function("endOfText", &PieceCount::endOfText)
      .function("counted", &PieceCount::counted)
      .function("headerLines", &PieceCount::headerLines);
}
