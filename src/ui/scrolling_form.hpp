// Windows whose controls stay reachable on a screen smaller than the window: the controls,
// placed at fixed positions, lie on a page of the window's designed size inside a scroll area,
// and the window is sized to fit the screen's free area. Qt Widgets.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace draveth {

// Moves the child widgets of `form` (each keeping its geometry, tab order and focus) onto a
// page of the form's current size, the designed one, in a frameless scroll area that fills the
// form. Below that size, down to a small minimum, the page scrolls; the form may grow by a
// scroll bar's width beyond it, so that a page scrolled one way needs no scrolling the other.
// Call once, after setupUi.
void MakeContentsScrollable(QWidget& form);

// The client size a scrollable form of designed size `designed` gets in `available` (the
// screen's free area) when its frame adds `frameExtra`: the designed size wherever it fits;
// else as much as fits, a dimension that must scroll giving the other one a scroll bar's
// `scrollBarExtent` more where there is room.
QSize FittedClientSize(QSize designed, const QRect& available, QSize frameExtra,
                       int scrollBarExtent);

// The same for `form` on its screen, with the style's scroll bar width.
QSize FittedClientSize(const QWidget& form, const QRect& available, QSize frameExtra);

}  // namespace draveth
