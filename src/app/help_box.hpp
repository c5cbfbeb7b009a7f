// The help window "Help" (THelpBox): an unfinished user guide in a read-only text box. It is
// created at start-up and kept, but nothing shows it. Qt Widgets.
#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class THelpBox;
}

namespace draveth {

class THelpBox : public QWidget {
  Q_OBJECT

 public:
  explicit THelpBox(QWidget* parent = nullptr);
  ~THelpBox() override;

 private:
  std::unique_ptr<Ui::THelpBox> ui;
};

}  // namespace draveth
