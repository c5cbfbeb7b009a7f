// The real boxes and file dialogs behind UserDialogs: icon, text, buttons, what each answer
// means, and the file dialogs' preselected type.
#include "ui/user_dialogs.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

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

// Looks at the next file dialog once it is open, then cancels it.
void CancelNextFileDialog(const std::function<void(QFileDialog&)>& look) {
  QTimer::singleShot(0, [look] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      CancelNextFileDialog(look);  // not open yet
      return;
    }
    look(*dialog);
    dialog->reject();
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

  // The type list shows the preselected entry (the second one here), or the first when none
  // is named.
  void fileDialogsPreselectTheNamedFilter_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("preselected");
    QTest::addColumn<QString>("shown");
    const QString second = QStringLiteral("Bitmaps (*.bmp)");
    const QString first = QStringLiteral("All pictures (*.bmp *.png)");
    QTest::newRow("save, second entry") << true << second << second;
    QTest::newRow("open, second entry") << false << second << second;
    QTest::newRow("save, none named") << true << QString() << first;
  }

  void fileDialogsPreselectTheNamedFilter() {
    QFETCH(bool, save);
    QFETCH(QString, preselected);
    QFETCH(QString, shown);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    draveth::FileDialogOptions options;
    options.nameFilters = {QStringLiteral("All pictures (*.bmp *.png)"),
                           QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("All files (*)")};
    options.selectedNameFilter = preselected;
    options.initialName = folder.filePath(QStringLiteral("plots.bmp"));
    QString seen;
    CancelNextFileDialog([&seen](QFileDialog& dialog) { seen = dialog.selectedNameFilter(); });
    draveth::QtUserDialogs dialogs;
    const std::optional<QString> chosen =
        save ? dialogs.saveFile(nullptr, options) : dialogs.openFile(nullptr, options);
    QVERIFY(!chosen.has_value());
    QCOMPARE(seen, shown);
  }
};

QTEST_MAIN(UserDialogsTest)
#include "user_dialogs_test.moc"
