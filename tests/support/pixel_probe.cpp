/*
 * Sorts pixels into a few exact colours and counts them by region. Both counters clip the region
 * to the image first, so InkAt gets only valid coordinates from them.
 */
#include "support/pixel_probe.hpp"

namespace draveth::plots::testing {

std::ostream& operator<<(std::ostream& out, Ink ink) {
  switch (ink) {
    case Ink::kWhite:
      return out << "white";
    case Ink::kBlack:
      return out << "black";
    case Ink::kBlue:
      return out << "blue";
    case Ink::kGreen:
      return out << "green";
    case Ink::kOther:
      break;
  }
  return out << "other";
}

Ink InkAt(const QImage& image, int x, int y) {
  // Forces alpha to 255, since qRgb yields opaque values and the comparisons cover all 32 bits.
  const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
  if (pixel == qRgb(255, 255, 255)) return Ink::kWhite;
  if (pixel == qRgb(0, 0, 0)) return Ink::kBlack;
  if (pixel == qRgb(0, 0, 255)) return Ink::kBlue;
  if (pixel == qRgb(0, 128, 0)) return Ink::kGreen;
  return Ink::kOther;
}

int CountInk(const QImage& image, const QRect& region, Ink ink) {
  const QRect clipped = region.intersected(image.rect());
  int count = 0;
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) count += InkAt(image, x, y) == ink;
  }
  return count;
}

int CountNonWhite(const QImage& image, const QRect& region) {
  // The area must be clipped as in CountInk, or outside pixels would count as non-white: a 10 by
  // 10 region with 4 columns outside starts from 60, not 100.
  return region.intersected(image.rect()).width() * region.intersected(image.rect()).height() -
         CountInk(image, region, Ink::kWhite);
}

}  // namespace draveth::plots::testing
