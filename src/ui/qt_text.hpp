// The conversions between Qt's QString and the libraries' std::string, in one place. Texts
// are UTF-8 on the library side. File names go through QFile::encodeName / decodeName, the
// file system's own encoding, so that a name the user picked opens the same file in the
// library as in Qt. Qt Core only.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace draveth {

// A text for the libraries (UTF-8).
std::string ToStdText(const QString& text);

// A library text (UTF-8; an invalid byte becomes U+FFFD) for a window.
QString ToQString(std::string_view text);

// A file name for the libraries' file functions.
std::string ToFileName(const QString& name);

// A file name from the libraries, for showing or for Qt's file functions.
QString FromFileName(const std::string& name);

}  // namespace draveth
