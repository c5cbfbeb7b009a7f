/*
 * Builds the help form as a window of its own, even under a parent.
 */
#include "app/help_box.hpp"

#include "ui/form_fonts.hpp"
#include "ui_help_box.h"

namespace draveth {

THelpBox::THelpBox(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::THelpBox>()) {
  ui->setupUi(this);
  ApplyFormFonts(this);
  setWindowFlag(Qt::Window);
}

THelpBox::~THelpBox() = default;

}  // namespace draveth
