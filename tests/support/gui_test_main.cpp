// Test entry for the drawing tests: text needs a QGuiApplication, on the offscreen platform so
// that no display is needed.
#include <gtest/gtest.h>

#include "plots/offscreen_gui.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const draveth::plots::OffscreenGui gui;
  return RUN_ALL_TESTS();
}
