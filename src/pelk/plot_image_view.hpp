// A widget that shows one QImage at its top-left corner and reports pointer moves: the plot
// panes and the composite of the analyzer window. Qt Widgets.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

namespace draveth {

class PlotImageView : public QWidget {
  Q_OBJECT

 public:
  explicit PlotImageView(QWidget* parent = nullptr);

  const QImage& image() const noexcept { return image_; }
  // Shows `image` (a null image shows nothing).
  void setImage(const QImage& image);

 signals:
  // The pointer moved to `position`, in this widget's coordinates (no button needed).
  void mouseMoved(QPoint position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImage image_;
};

}  // namespace draveth
