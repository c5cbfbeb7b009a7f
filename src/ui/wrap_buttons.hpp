// Buttons whose caption wraps onto several lines when it does not fit their width, as the
// start menu's buttons and the batch window's MRS check box need. The text, the access key
// ("&"), clicks and states are those of the plain Qt buttons; only the painting differs.
// Qt Widgets; promoted from QPushButton / QCheckBox in .ui files.
#pragma once

#include <QCheckBox>
#include <QPushButton>

namespace draveth {

class WrapPushButton : public QPushButton {
  Q_OBJECT
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class WrapCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  using QCheckBox::QCheckBox;

 protected:
  void paintEvent(QPaintEvent* event) override;
  // The whole box is clickable, the wrapped caption included.
  bool hitButton(const QPoint& pos) const override;
};

}  // namespace draveth
