// Where a tool window opens the first time: beside the start menu, so that it does not cover
// the menu, and wholly on the menu's screen. Qt Core geometry only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace draveth {

// The top-left corner of a tool window's frame of `toolFrame` size: just right of
// `menuFrame`, its top edge level with the menu's; then moved left and up as far as needed
// to lie inside `available` (the screen's free area), but never left of or above it. A tool
// wider than the room right of the menu thus ends up over part of the menu.
QPoint ToolPositionBesideMenu(const QRect& menuFrame, QSize toolFrame, const QRect& available);

}  // namespace draveth
