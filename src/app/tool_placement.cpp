#include "app/tool_placement.hpp"

#include <algorithm>

namespace draveth {

QPoint ToolPositionBesideMenu(const QRect& menuFrame, QSize toolFrame, const QRect& available) {
  // QRect's right() and bottom() are the last pixel inside, so the first pixel outside is + 1.
  const int rightmost = available.right() + 1 - toolFrame.width();
  const int lowest = available.bottom() + 1 - toolFrame.height();
  const int x = std::max(std::min(menuFrame.right() + 1, rightmost), available.left());
  const int y = std::max(std::min(menuFrame.top(), lowest), available.top());
  return {x, y};
}

}  // namespace draveth
