// The face the windows and plots are drawn with: Tahoma at pixel heights, falling back to the
// default sans-serif face where Tahoma is missing. Qt Gui only (usable by the plots and the
// command line's picture rendering as well as by the windows).
#pragma once

#include <QFont>
#include <QString>

namespace draveth {

// Where Debian's fonts-wine puts its Tahoma (a folder that fontconfig does not scan).
inline constexpr char kWineFontFolder[] = "/usr/share/wine/fonts";

// Registers tahoma.ttf and tahomabd.ttf from `folder` with the application's font database
// when the files exist (needs a QGuiApplication; registering twice is harmless). Returns
// true when the Tahoma family is available afterwards, from that folder or installed.
bool RegisterTahoma(const QString& folder = QString::fromLatin1(kWineFontFolder));

// Tahoma with a character height of `pixelSize` pixels (QFont::setPixelSize), or the
// default sans-serif face at that height when Tahoma is not available.
QFont TahomaFont(int pixelSize, bool bold = false);

}  // namespace draveth
