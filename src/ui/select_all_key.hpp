// The select-all key of the windows' text boxes: A with Ctrl held (Shift or Alt may be held
// too). Qt Widgets; used by the windows only.
#pragma once

class QKeyEvent;
class QPlainTextEdit;

namespace draveth {

// Selects all the text of `box` and returns true (the key is consumed) for Ctrl+A; false for
// any other key, which the box then handles itself.
bool SelectAllOnCtrlA(QPlainTextEdit& box, const QKeyEvent& event);

}  // namespace draveth
