/*
 * Builds the score picture in layers with QPainter, each painted over the earlier ones. DrawAxes
 * returns a fresh pane, the grid and curve functions draw into it in place, and BuildComposite
 * copies the pixels of two panes, so later drawing on a pane does not reach a composite already
 * built. Text cells are opaque, so the order of the calls shows in the result.
 */
#include "plots/score_plots.hpp"

#include <QPainter>
#include <QPoint>
#include <QString>
#include <vector>

#include "core/number_format.hpp"
#include "core/rounding.hpp"
#include "plots/pane_painting.hpp"

namespace draveth::plots {

namespace {

// The axis marks use 8.7 pixels per score unit (the curves use 10).
constexpr long double kAxisPixelsPerUnit = 8.7L;
constexpr long double kLabelStep = 52.2L;  // six score units on the axis scale
constexpr int kResiduesPerGridline = 50;
const QPoint kTitlePlace(427, 6);

void DrawLine(QPainter& painter, int x1, int y1, int x2, int y2) {
  painter.drawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void DrawFrame(QPainter& painter, int tag, int width, int centre) {
  const int bottom = 2 * centre - 3;
  painter.setPen(PlotPen(Qt::black, 2, Stroke::kSolid));
  DrawLine(painter, 5, 3, width, 3);
  DrawLine(painter, 5, bottom, width, bottom);
  DrawLine(painter, width - 1, 3, width - 1, bottom);

  // Row of score zero: y grows downwards, so a positive tag at the centre pushes zero below it.
  // With centre 87, tag 6 gives 87 + 52 = row 139 and tag 0 gives row 87.
  const int baseline = centre + RoundToInt(tag * kAxisPixelsPerUnit);
  painter.setPen(PlotPen(Qt::black, 1, Stroke::kSolid));
  DrawLine(painter, 5, baseline, width, baseline);
  DrawLine(painter, 5, 4, 5, 2 * centre - 4);
}

// Runs after DrawFrame, because the cells start at x = 4 and have to cover the vertical axis at x
// = 5 to stay readable.
void DrawScaleLabels(QPainter& painter, int tag, int centre) {
  const long double labelTop = centre - 5;
  CellTextWriter labels(painter, kSmallTextPixels);
  labels.Write(QPoint(4, centre - 5), QString::number(tag));
  // Rounds the finished sum, not the step: with centre 87 the labels start at rows 134 and 30,
  // around the middle one at 82.
  labels.Write(QPoint(4, RoundToInt(labelTop + kLabelStep)), QString::number(tag - 6));
  labels.Write(QPoint(4, RoundToInt(labelTop - kLabelStep)), QString::number(tag + 6));
}

// The strand pane marks a strand score of 2; the hairpin pane marks a hairpin score of 6,
// which lies on the centre line of the curve's scale.
void DrawPaneMarks(QPainter& painter, int tag, int width, int centre) {
  painter.setPen(PlotPen(Qt::black, 1, Stroke::kDashDot));
  if (tag == kStrandPaneTag) {
    DrawLine(painter, 9, centre - 18, width, centre - 18);
    CellTextWriter(painter, kSmallTextPixels).Write(QPoint(4, centre - 22), QStringLiteral("2"));
    CellTextWriter(painter, kLargeTextPixels).Write(kTitlePlace, QStringLiteral("β-strand Score"));
  } else if (tag == kHairpinPaneTag) {
    DrawLine(painter, 9, centre, width, centre);
    CellTextWriter(painter, kLargeTextPixels).Write(kTitlePlace, QStringLiteral("β-hairpin Score"));
  }
}

void DrawCurve(QImage& pane, std::span<const PlotPoint> points, const QColor& colour) {
  // A single point has no segment to draw, and an empty span is accepted too.
  if (points.size() < 2) return;
  std::vector<QPoint> polyline;
  polyline.reserve(points.size());
  for (const PlotPoint& point : points) polyline.emplace_back(point.x, point.y);
  QPainter painter(&pane);
  PreparePainter(painter);
  painter.setPen(PlotPen(colour, 2, Stroke::kSolid));
  painter.drawPolyline(polyline.data(), static_cast<int>(polyline.size()));
}

void CopyPaneInto(QPainter& painter, const QImage& pane, int top) {
  // Row 0 and column 0 of the pane are left out, and the offset stays in the target position: pane
  // pixel (1, 1) of the hairpin pane lands at (1, 175).
  const QRect copied = QRect(1, 1, kPaneWidth - 1, kPaneHeight - 1).intersected(pane.rect());
  painter.drawImage(copied.topLeft() + QPoint(0, top), pane, copied);
}

}  // namespace

QImage DrawAxes(int tag) {
  QImage pane(kPaneWidth, kPaneHeight, QImage::Format_RGB32);
  pane.fill(Qt::white);
  const int centre = kPaneHeight / 2;
  QPainter painter(&pane);
  PreparePainter(painter);
  DrawFrame(painter, tag, kPaneWidth, centre);
  DrawScaleLabels(painter, tag, centre);
  DrawPaneMarks(painter, tag, kPaneWidth, centre);
  return pane;
}

void DrawResidueGrid(QImage& pane, int length) {
  const int gridSteps = ResidueAxisSpan(length) / kResiduesPerGridline;
  // The cast keeps the fraction that integer division would drop. An axis span of 250 gives 5
  // steps of 109 pixels, with lines at 109, 218, 327 and 436 labelled 50 to 200; both pane edges
  // stay without a line.
  const long double stepWidth = static_cast<long double>(kPaneWidth) / gridSteps;
  QPainter painter(&pane);
  PreparePainter(painter);
  CellTextWriter labels(painter, kSmallTextPixels);
  for (int k = 1; k < gridSteps; ++k) {
    const int x = RoundToInt(stepWidth * k);
    // Set anew for every line, since writing a label leaves the painter with a plain black pen.
    painter.setPen(PlotPen(Qt::black, 1, Stroke::kDotted));
    DrawLine(painter, x, 0, x, kPaneHeight);
    labels.Write(QPoint(x - 5, kPaneHeight - 10), QString::number(kResiduesPerGridline * k));
  }
}

void DrawScoreCurves(QImage& strandPane, QImage& hairpinPane,
                     std::span<const PlotPoint> strandPoints,
                     std::span<const PlotPoint> hairpinPoints, long double barrelScore,
                     char decimalSeparator) {
  DrawCurve(strandPane, strandPoints, kStrandBlue);
  DrawCurve(hairpinPane, hairpinPoints, kHairpinGreen);
  const QString caption = QStringLiteral("βB Score = ") +
                          QString::fromStdString(FormatFixed(barrelScore, 2, decimalSeparator));
  // Opened only after DrawCurve has returned and ended its own painter, as an image takes one
  // active painter at a time. The caption's white cell therefore covers any curve beneath it.
  QPainter painter(&hairpinPane);
  PreparePainter(painter);
  CellTextWriter(painter, kLargeTextPixels).Write(QPoint(10, 6), caption);
}

QImage BuildComposite(const QImage& strandPane, const QImage& hairpinPane) {
  QImage composite(kCompositeWidth, kCompositeHeight, QImage::Format_RGB32);
  composite.fill(Qt::white);
  QPainter painter(&composite);
  painter.setCompositionMode(QPainter::CompositionMode_Source);  // copy, never blend
  CopyPaneInto(painter, strandPane, 0);
  CopyPaneInto(painter, hairpinPane, kPaneHeight);
  return composite;
}

QImage RenderAnalysisComposite(int length, std::span<const PlotPoint> strandPoints,
                               std::span<const PlotPoint> hairpinPoints, long double barrelScore,
                               char decimalSeparator) {
  QImage strandPane = DrawAxes(kStrandPaneTag);
  QImage hairpinPane = DrawAxes(kHairpinPaneTag);
  // The grid goes in before the curves so that its dotted lines and label cells do not cut through
  // them.
  DrawResidueGrid(strandPane, length);
  DrawResidueGrid(hairpinPane, length);
  DrawScoreCurves(strandPane, hairpinPane, strandPoints, hairpinPoints, barrelScore,
                  decimalSeparator);
  return BuildComposite(strandPane, hairpinPane);
}

}  // namespace draveth::plots
