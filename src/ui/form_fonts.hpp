// Fonts of a form built from a .ui file. Designer files can only give font sizes in points,
// so a form marks each widget that wants Tahoma with the dynamic property "tahomaPixelSize"
// (a whole number of pixels) and calls ApplyFormFonts after setupUi. Qt Widgets.
#pragma once

class QWidget;

namespace draveth {

inline constexpr char kTahomaPixelSizeProperty[] = "tahomaPixelSize";

// Gives `form` and every descendant that carries the property TahomaFont at that size;
// the others inherit their parent's font as usual.
void ApplyFormFonts(QWidget* form);

}  // namespace draveth
