#include "ui/form_fonts.hpp"

#include <QVariant>
#include <QWidget>

#include "fonts/tahoma_font.hpp"

namespace draveth {

namespace {
void ApplyOwnFont(QWidget* widget) {
  const QVariant size = widget->property(kTahomaPixelSizeProperty);
  if (size.isValid()) widget->setFont(TahomaFont(size.toInt()));
}
}  // namespace

void ApplyFormFonts(QWidget* form) {
  // The form first, so that the children without a size of their own inherit its face.
  ApplyOwnFont(form);
  for (QWidget* child : form->findChildren<QWidget*>()) ApplyOwnFont(child);
}

}  // namespace draveth
