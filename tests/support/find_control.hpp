// Finds a window's control by its objectName for widget tests; a missing control ends the
// test program with its name (a renamed control in a .ui file is a broken contract).
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace draveth::testing {

template <class T>
T* FindControl(const QObject& window, const char* name) {
  T* control = window.findChild<T*>(QString::fromLatin1(name));
  if (control == nullptr) qFatal("no control %s of type %s", name, T::staticMetaObject.className());
  return control;
}

}  // namespace draveth::testing
