// Drawing of the analyzer's two score panes and their 560 x 350 composite, on QImage with
// QPainter (Qt Gui only, never Qt Widgets), so the window and the command line draw the same
// picture. Text needs a QGuiApplication (see offscreen_gui.hpp for programs without one).
//
// Conventions: a fresh pane is white; a line from A to B paints the pixels from A up to, but
// not including, B (2-pixel pens cover the row or column before the line and the line's own);
// texts are black on an opaque white cell whose top-left corner is the given point; whatever
// falls outside an image is clipped. Curves are not antialiased.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <span>

#include "single/plot_geometry.hpp"

namespace draveth::plots {

// The colour of the strand curve and of the hairpin curve; the window shows each pane's
// settings and scores in the same colour.
inline const QColor kStrandBlue(0, 0, 255);
inline const QColor kHairpinGreen(0, 128, 0);

inline constexpr int kCompositeWidth = 560;
inline constexpr int kCompositeHeight = 350;

// A fresh white pane (545 x 174) with the empty axes for `tag` (0: strand, 6: hairpin): the
// frame, the baseline at the tag's zero, the labels tag - 6, tag, tag + 6, and the pane's
// dash-dot line and title. Another tag gets the frame, baseline and labels only.
QImage DrawAxes(int tag);

// The dotted residue gridlines and their labels (50, 100, ...) for a sequence of `length`
// residues (>= 0).
void DrawResidueGrid(QImage& pane, int length);

// The blue strand curve, the green hairpin curve and the caption "βB Score = <score>" (two
// decimals with `decimalSeparator`) on the hairpin pane. Fewer than two points draw no curve.
void DrawScoreCurves(QImage& strandPane, QImage& hairpinPane,
                     std::span<const PlotPoint> strandPoints,
                     std::span<const PlotPoint> hairpinPoints, long double barrelScore,
                     char decimalSeparator);

// The composite of both panes (pixels 1..544 x 1..173 of each, the hairpin pane 174 lower) on
// a fresh white 560 x 350 image. A pane of another size contributes what lies in that range.
QImage BuildComposite(const QImage& strandPane, const QImage& hairpinPane);

// Everything an accepted analysis draws, in the window's order (axes, grid, curves, caption),
// joined into the composite: what the command line writes for `--plot`.
QImage RenderAnalysisComposite(int length, std::span<const PlotPoint> strandPoints,
                               std::span<const PlotPoint> hairpinPoints, long double barrelScore,
                               char decimalSeparator);

}  // namespace draveth::plots
