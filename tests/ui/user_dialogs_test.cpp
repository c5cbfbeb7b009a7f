// The real message boxes behind UserDialogs: icon, text, buttons, and what each answer means.
#include "ui/user_dialogs.hpp"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

struct SeenBox {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;
  QMessageBox::StandardButtons buttons;
};

// Looks at the next modal box once it is open, then closes it with `answer`.
void AnswerNextBox(SeenBox& seen, const std::function<void(QMessageBox&)>& answer) {
  QTimer::singleShot(0, [&seen, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      AnswerNextBox(seen, answer);  // not open yet
      return;
    }
    seen = {box->icon(), box->text(), box->standardButtons()};
    answer(*box);
  });
}

}  // namespace

class UserDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void questionBoxAnswers_data() {
    QTest::addColumn<int>("how");  // 0 Yes, 1 No, 2 Escape
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << 0 << true;
    QTest::newRow("No") << 1 << false;
    QTest::newRow("dismissed with Escape") << 2 << false;
  }

  void questionBoxAnswers() {
    QFETCH(int, how);
    QFETCH(bool, yes);
    SeenBox seen;
    AnswerNextBox(seen, [how](QMessageBox& box) {
      if (how == 2) {
        QTest::keyClick(&box, Qt::Key_Escape);
      } else {
        box.button(how == 0 ? QMessageBox::Yes : QMessageBox::No)->click();
      }
    });
    draveth::QtUserDialogs dialogs;
    QCOMPARE(dialogs.askYesNo(nullptr, QStringLiteral("Exit?")), yes);
    QCOMPARE(seen.icon, QMessageBox::Question);
    QCOMPARE(seen.text, QStringLiteral("Exit?"));
    QCOMPARE(seen.buttons, QMessageBox::Yes | QMessageBox::No);
  }

  void plainMessageHasTextAndOk() {
    SeenBox seen;
    AnswerNextBox(seen, [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
    draveth::QtUserDialogs().information(nullptr, QStringLiteral("ERROR: Strand window invalid."));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.text, QStringLiteral("ERROR: Strand window invalid."));
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  }
};

QTEST_MAIN(UserDialogsTest)
#include "user_dialogs_test.moc"
