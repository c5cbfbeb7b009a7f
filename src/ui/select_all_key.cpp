/*
 * Selects a text box's whole content on Ctrl+A and tells the caller whether it did.
 */
#include "ui/select_all_key.hpp"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace draveth {

bool SelectAllOnCtrlA(QPlainTextEdit& box, const QKeyEvent& event) {
  if (event.key() != Qt::Key_A || !(event.modifiers() & Qt::ControlModifier)) return false;
  box.selectAll();
  return true;
}

}  // namespace draveth
