// Pens and text cells shared by the plot drawing routines (internal to the plots library).
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QString>

namespace draveth::plots {

inline constexpr int kSmallTextPixels = 9;   // 7 points at 96 dpi
inline constexpr int kLargeTextPixels = 16;  // 12 points at 96 dpi

enum class Stroke { kSolid, kDotted, kDashDot };

// A pen whose lines stop before their end point: flat caps, so a line from A to B paints the
// pixels from A up to B, without B. Round joins keep every vertex of a curve painted.
QPen PlotPen(const QColor& colour, int width, Stroke stroke);

// Switches smoothing off: curves and text are painted in their colours only.
void PreparePainter(QPainter& painter);

// Texts of one size, black, Tahoma at `pixelSize` pixels, each on an opaque white cell whose
// top-left corner is the given point. One writer serves a routine's texts of that size, so
// the face is looked up once.
class CellTextWriter {
 public:
  CellTextWriter(QPainter& painter, int pixelSize);
  void Write(QPoint topLeft, const QString& text);

 private:
  QPainter& painter_;
  QFont font_;
  QFontMetrics metrics_;
};

}  // namespace draveth::plots
