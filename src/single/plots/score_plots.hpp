// Drawing of the analyzer's two score panes and their 560 x 350 composite, on QImage with
// QPainter (Qt Gui only, no widgets), so the window and the command line draw the same picture.
#pragma once

#include <QImage>
#include <QString>
#include <span>

#include "single/plot_geometry.hpp"

namespace draveth::plots {

inline constexpr int kCompositeWidth = 560;
inline constexpr int kCompositeHeight = 350;

// A fresh white pane (545 x 174) with the empty axes for `tag` (0: strand, 6: hairpin).
QImage DrawAxes(int tag);

// The residue gridlines and their labels for a sequence of `length` residues.
void DrawResidueGrid(QImage& pane, int length);

// The blue strand curve, the green hairpin curve and the caption "βB Score = <score>" (two
// decimals with `decimalSeparator`) on the hairpin pane.
void DrawScoreCurves(QImage& strandPane, QImage& hairpinPane,
                     std::span<const PlotPoint> strandPoints,
                     std::span<const PlotPoint> hairpinPoints, long double barrelScore,
                     char decimalSeparator);

// The composite of both panes (pixels 1..544 x 1..173 of each, the hairpin pane 174 lower).
QImage BuildComposite(const QImage& strandPane, const QImage& hairpinPane);

// An uncompressed 24-bit BMP file of `image`.
QByteArray EncodeBmp(const QImage& image);

}  // namespace draveth::plots
