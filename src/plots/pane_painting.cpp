#include "plots/pane_painting.hpp"

#include <QGuiApplication>
#include <QList>

#include "fonts/tahoma_font.hpp"

namespace draveth::plots {

namespace {

// Tahoma, registered once per application (a program that draws plots without having
// registered it at start-up, such as the command line, still gets the right face).
QFont PlotFont(int pixelSize) {
  if (QGuiApplication::instance() != nullptr) {
    static const bool registered = RegisterTahoma();
    (void)registered;
  }
  QFont font = TahomaFont(pixelSize);
  // Plain black glyphs, as the rest of the picture: no grey edges in a saved bitmap. Without
  // full hinting the 9-pixel digits of Wine's Tahoma run into each other ("50" reads "90").
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

}  // namespace

QPen PlotPen(const QColor& colour, int width, Stroke stroke) {
  QPen pen(colour);
  pen.setWidth(width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::RoundJoin);
  // Patterns in pen widths: dots on every other pixel; a dash of six, a dot, gaps of three.
  switch (stroke) {
    case Stroke::kSolid:
      break;
    case Stroke::kDotted:
      pen.setDashPattern(QList<qreal>{1, 1});
      break;
    case Stroke::kDashDot:
      pen.setDashPattern(QList<qreal>{6, 3, 1, 3});
      break;
  }
  return pen;
}

void PreparePainter(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
}

CellTextWriter::CellTextWriter(QPainter& painter, int pixelSize)
    : painter_(painter), font_(PlotFont(pixelSize)), metrics_(font_) {}

void CellTextWriter::Write(QPoint topLeft, const QString& text) {
  const QRect cell(topLeft, QSize(metrics_.horizontalAdvance(text), metrics_.height()));
  painter_.fillRect(cell, Qt::white);
  painter_.setFont(font_);
  painter_.setPen(Qt::black);
  painter_.drawText(topLeft.x(), topLeft.y() + metrics_.ascent(), text);
}

}  // namespace draveth::plots
