// An error escaping a window's handler is reported in an error box and the program goes on.
#include "app/draveth_application.hpp"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "support/scripted_dialogs.hpp"

using draveth::testing::DialogKind;
using draveth::testing::ScriptedDialogs;

// Throws from handlers that Qt's event loop calls and checks that DravethApplication turns each
// error into a dialog. `main` builds the application first and points its error report at the
// scripted dialogs, which the test shares by reference and empties after each test.
class DravethApplicationTest : public QObject {
  Q_OBJECT

 public:
  explicit DravethApplicationTest(ScriptedDialogs& dialogs) : dialogs_(dialogs) {}

 private:
  ScriptedDialogs& dialogs_;

 private slots:
  void cleanup() { dialogs_.clear(); }

  void errorInAClickHandlerIsReported() {
    QPushButton button(QStringLiteral("Analyze"));
    int clicks = 0;
    connect(&button, &QPushButton::clicked, &button, [&] {
      ++clicks;
      throw std::runtime_error("Hairpin count is negative.");
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&button, Qt::LeftButton);  // the program keeps running
    QCOMPARE(clicks, 2);
    QCOMPARE(dialogs_.count(DialogKind::Error), 2);
    QCOMPARE(dialogs_.messages().front(), QStringLiteral("Hairpin count is negative."));
  }

  void errorInATimerHandlerIsReported() {
    QObject context;
    // An int has no `what()` to quote, so the general message is expected, unlike the
    // runtime_error above, whose own text is shown.
    QTimer::singleShot(0, &context, [] { throw 42; });
    QTRY_COMPARE(dialogs_.count(DialogKind::Error), 1);
    QCOMPARE(dialogs_.messages(), QStringList{"An unexpected error ended the action."});
  }
};

int main(int argc, char** argv) {
  // Written out instead of using QTEST_MAIN, which would create a plain QApplication without the
  // error reporting under test.
  draveth::DravethApplication application(argc, argv);
  ScriptedDialogs dialogs;
  application.setErrorReport(&dialogs);
  DravethApplicationTest test(dialogs);
  return QTest::qExec(&test, argc, argv);
}

#include "draveth_application_test.moc"
