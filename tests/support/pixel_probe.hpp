// Reading the plots' pictures in tests: the ink of a pixel and counts over a region.
#pragma once

#include <QImage>
#include <QRect>
#include <ostream>

namespace draveth::plots::testing {

enum class Ink { kWhite, kBlack, kBlue, kGreen, kOther };

std::ostream& operator<<(std::ostream& out, Ink ink);

// The ink of pixel (x, y); kOther for anything but the four colours the plots draw with
// (the grey edges of smoothed text, for instance).
Ink InkAt(const QImage& image, int x, int y);

// Number of pixels of `ink` in `region` (clipped to the image).
int CountInk(const QImage& image, const QRect& region, Ink ink);

// Number of pixels in `region` that are not white.
int CountNonWhite(const QImage& image, const QRect& region);

}  // namespace draveth::plots::testing
