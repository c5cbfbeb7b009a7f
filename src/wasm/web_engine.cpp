// The JavaScript face of the web engine (embind): plain objects in, plain objects out. The
// page's workers load this module; everything they compute comes from here.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "batch/record_chunks.hpp"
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

// What the page asks of a worker's pieces of one text: the form is checked once, then each
// piece is begun in turn. Errors come back as texts, not exceptions.
class PartJob {
 public:
  PartJob(const val& form, std::string name) : name_(std::move(name)) {
    CheckedBatchForm checked = CheckBatchForm(FormOf(form));
    if (!checked.scoring) throw std::invalid_argument(checked.error);
    scoring_ = *checked.scoring;
  }
  // The next piece: it starts at byte `start` (a record start) with `recordsBefore` records
  // before it. Rows and notes not taken are dropped with the piece before.
  void begin(double start, double recordsBefore) {
    error_.clear();
    part_ = std::make_unique<BatchPart>(scoring_, name_, static_cast<std::uint64_t>(start),
                                        static_cast<std::int64_t>(recordsBefore));
  }
  bool done() const { return part_->Done(); }
  double records() const { return static_cast<double>(part_->RecordsScored()); }
  std::string error() const { return error_; }
  // False after an error (then error() says it and the part is done).
  bool feed(const val& bytes) {
    return Guard([&] { part_->Feed(BytesInto(bytes, fed_)); });
  }
  bool endAtRecordStart() {
    return Guard([&] { part_->EndAtRecordStart(); });
  }
  bool finish() {
    return Guard([&] { part_->Finish(); });
  }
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
  std::string name_;
  RecordScoring scoring_;
  std::unique_ptr<BatchPart> part_;
  std::string error_;
  std::string fed_;  // the block being fed
};

// The page's cut of a plain text into pieces: fed the text in order, it returns the pieces
// begun in each block of bytes as { offset, recordsBefore } objects.
class ChunkJob {
 public:
  explicit ChunkJob(double chunkBytes) : cutter_(static_cast<std::uint64_t>(chunkBytes)) {}
  val feed(const val& bytes) {
    val starts = val::array();
    const std::vector<ChunkStart>& found = cutter_.Feed(BytesInto(bytes, fed_));
    for (std::size_t i = 0; i < found.size(); ++i) {
      val start = val::object();
      start.set("offset", static_cast<double>(found[i].offset));
      start.set("recordsBefore", static_cast<double>(found[i].recordsBefore));
      starts.set(i, start);
    }
    return starts;
  }

 private:
  ChunkCutter cutter_;
  std::string fed_;  // the block being cut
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
  emscripten::class_<PartJob>("PartJob")
      .constructor<const emscripten::val&, std::string>()
      .function("begin", &PartJob::begin)
      .function("done", &PartJob::done)
      .function("records", &PartJob::records)
      .function("error", &PartJob::error)
      .function("feed", &PartJob::feed)
      .function("endAtRecordStart", &PartJob::endAtRecordStart)
      .function("finish", &PartJob::finish)
      .function("takeRows", &PartJob::takeRows)
      .function("takeNotes", &PartJob::takeNotes);
  emscripten::class_<ChunkJob>("ChunkCutter")
      .constructor<double>()
      .function("feed", &ChunkJob::feed);
}
