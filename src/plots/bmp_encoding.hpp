// The picture file that Pelk's Save button writes. Qt Gui.
#pragma once

#include <QByteArray>
#include <QImage>

namespace draveth::plots {

// An uncompressed 24-bit BMP file of `image` (bottom-up rows, 96 dpi). A null image gives an
// empty array.
QByteArray EncodeBmp(const QImage& image);

}  // namespace draveth::plots
