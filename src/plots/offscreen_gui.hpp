// A QGuiApplication for a program that has none (the command line), so that the plots can
// draw text without a display.
#pragma once

#include <QGuiApplication>
#include <memory>

namespace draveth::plots {

// Creates a QGuiApplication unless one exists, and destroys it again at the end of its own
// life. It always uses the "offscreen" platform, which needs no display, whatever
// QT_QPA_PLATFORM says. Create it on the main thread and draw while it lives.
class OffscreenGui {
 public:
  OffscreenGui();
  ~OffscreenGui();
  OffscreenGui(const OffscreenGui&) = delete;
  OffscreenGui& operator=(const OffscreenGui&) = delete;

 private:
  std::unique_ptr<QGuiApplication> application_;
};

}  // namespace draveth::plots
