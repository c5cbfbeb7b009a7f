/*
 * Keeps the last image set and draws it whenever Qt repaints, and passes pointer moves on as a
 * signal.
 */
#include "pelk/plot_image_view.hpp"

#include <QMouseEvent>
#include <QPainter>

namespace draveth {

PlotImageView::PlotImageView(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt sends move events only while a button is held.
  setMouseTracking(true);
}

void PlotImageView::setImage(const QImage& image) {
  image_ = image;
  update();
}

void PlotImageView::paintEvent(QPaintEvent* /*event*/) {
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), image_);
}

void PlotImageView::mouseMoveEvent(QMouseEvent* event) {
  emit mouseMoved(event->position().toPoint());
  QWidget::mouseMoveEvent(event);
}

}  // namespace draveth
