// The real boxes and file dialogs behind UserDialogs: icon, text, buttons, what each answer
// means, the file dialogs' preselected type, and that they never read the files they list.
#include "ui/user_dialogs.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

#include "ui/name_only_file_icons.hpp"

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

// Names of the files in one folder that anything opened or read since the watch began
// (inotify); the folder's own listing does not count.
class FileReadWatch {
 public:
  explicit FileReadWatch(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) {
      watch_ = inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
  }
  ~FileReadWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileReadWatch(const FileReadWatch&) = delete;
  FileReadWatch& operator=(const FileReadWatch&) = delete;

  bool valid() const { return fd_ >= 0 && watch_ >= 0; }

  QStringList touched() {
    QStringList names;
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && (event->mask & IN_ISDIR) == 0) {
          const QString name = QFile::decodeName(event->name);
          if (!names.contains(name)) names << name;
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
  int watch_ = -1;
};

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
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

  // The dialogs tell file types by name only: listing a folder and typing a path never opens
  // or reads a file (a file under /proc may block any reader for good, and the dialog would
  // freeze the program). Files without a known ending are the ones a content check would read.
  void fileDialogsNeverReadFileContents_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
  }

  void fileDialogsNeverReadFileContents() {
    QFETCH(bool, save);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QStringList files = {"kmsg", "notes", "plots.bmp", "sequence.txt", "data.unknownending"};
    WriteFile(folder.filePath("kmsg"), QByteArray("\x7f\x00\x01binary\xff\xfe", 11));
    WriteFile(folder.filePath("notes"), "#!/bin/sh\necho plain text\n");
    WriteFile(folder.filePath("plots.bmp"), "BM");
    WriteFile(folder.filePath("sequence.txt"), ">x\nMKV\n");
    WriteFile(folder.filePath("data.unknownending"), "%PDF-1.4\n");
    QVERIFY(QDir(folder.path()).mkdir("sub"));
    FileReadWatch watch(folder.path());
    QVERIFY(watch.valid());

    draveth::FileDialogOptions options;
    options.nameFilters = {QStringLiteral("All files (*)")};
    options.initialName = folder.filePath(QStringLiteral("x"));
    bool listed = false;
    CancelNextFileDialog([&](QFileDialog& dialog) {
      auto* model = dialog.findChild<QFileSystemModel*>();
      auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (model == nullptr || name == nullptr) return;
      dialog.setViewMode(QFileDialog::Detail);  // the Type column too
      listed = QTest::qWaitFor(
          [&] { return model->rowCount(model->index(folder.path())) == files.size() + 1; });
      for (const QString& file : files) {
        name->clear();
        QTest::keyClicks(name, folder.filePath(file));  // typed, with completion
        QCoreApplication::processEvents();
      }
      name->clear();
      QTest::keyClicks(name, folder.filePath(QStringLiteral("sub/")));
      QCoreApplication::processEvents();
    });
    draveth::QtUserDialogs dialogs;
    const std::optional<QString> chosen =
        save ? dialogs.saveFile(nullptr, options) : dialogs.openFile(nullptr, options);
    QVERIFY(!chosen.has_value());
    QVERIFY(listed);
    QCOMPARE(watch.touched(), QStringList());
  }

  // The dialogs' lists still tell folders from files and name a type where the name shows it.
  void fileTypesComeFromTheNames() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    WriteFile(folder.filePath("kmsg"), "x");
    WriteFile(folder.filePath("sequence.txt"), "x");
    const draveth::NameOnlyFileIconProvider icons;
    QCOMPARE(icons.type(QFileInfo(folder.path())), QStringLiteral("Folder"));
    QCOMPARE(icons.type(QFileInfo(folder.filePath("kmsg"))), QStringLiteral("File"));
    const QString text = icons.type(QFileInfo(folder.filePath("sequence.txt")));
    QVERIFY2(!text.isEmpty() && text != QStringLiteral("File"), qPrintable(text));
    QVERIFY(!icons.icon(QFileInfo(folder.filePath("kmsg"))).isNull());
  }
};

QTEST_MAIN(UserDialogsTest)
#include "user_dialogs_test.moc"
