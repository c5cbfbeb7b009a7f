/*
 * Wraps Qt's event delivery so that an exception from a handler becomes a report, in a dialog once
 * setErrorReport has named one and on standard error until then.
 */
#include "app/draveth_application.hpp"

#include <cstdio>
#include <exception>

namespace draveth {

DravethApplication::DravethApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool DravethApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    ReportError(QString::fromUtf8(error.what()));
  } catch (...) {
    ReportError(QStringLiteral("An unexpected error ended the action."));
  }
  // The interrupted event counts as not handled.
  return false;
}

void DravethApplication::ReportError(const QString& text) {
  if (FErrorReport != nullptr) {
    FErrorReport->error(activeWindow(), text);
  } else {
    std::fprintf(stderr, "draveth-gui: %s\n", qPrintable(text));
  }
}

}  // namespace draveth
