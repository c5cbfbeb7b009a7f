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
#include <QListView>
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

// While alive, answers every message box that opens with `answer` and keeps what each asked:
// "replace" for the question about an existing file, "create" for one about a new file, else
// the box's text.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(QMessageBox::StandardButton answer) {
    QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      const QString text = box->text();
      asked << (text.contains(QStringLiteral("already exists"))   ? QStringLiteral("replace")
                : text.contains(QStringLiteral("does not exist")) ? QStringLiteral("create")
                                                                  : text);
      box->button(answer)->click();
    });
    timer_.start(0);
  }

  QStringList asked;

 private:
  QTimer timer_;
};

// Runs `act` on the next file dialog once it is open; a dialog still open afterwards is
// cancelled.
void OnNextFileDialog(const std::function<void(QFileDialog&)>& act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) {
      OnNextFileDialog(act);  // not open yet
      return;
    }
    act(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
}

// The names the dialog's list shows, once it shows `count` of them (the folder is read in the
// background) or has given up waiting.
QStringList ListedNames(QFileDialog& dialog, qsizetype count) {
  auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
  if (view == nullptr) return {"no list"};
  QAbstractItemModel* model = view->model();
  (void)QTest::qWaitFor([&] { return model->rowCount(view->rootIndex()) == count; });
  QStringList names;
  for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
    names << model->index(row, 0, view->rootIndex()).data().toString();
  }
  names.sort();
  return names;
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
    OnNextFileDialog([&seen](QFileDialog& dialog) { seen = dialog.selectedNameFilter(); });
    draveth::QtUserDialogs dialogs;
    const std::optional<QString> chosen =
        save ? dialogs.saveFile(nullptr, options) : dialogs.openFile(nullptr, options);
    QVERIFY(!chosen.has_value());
    QCOMPARE(seen, shown);
  }

  // What the save dialog asks on Save: the question before replacing an existing file only
  // with confirmOverwrite, the one before creating a new file only with confirmCreate, and
  // what each answer gives (No to replacing leaves the dialog open; here it is then closed).
  void saveDialogAsksAsItsSettingsSay_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<bool>("chosen");
    const QStringList none;
    const QStringList replace{"replace"};
    const QStringList create{"create"};
    QTest::newRow("existing, replace asked, Yes")
        << true << false << true << true << replace << true;
    QTest::newRow("existing, replace asked, No")
        << true << false << true << false << replace << false;
    QTest::newRow("existing, replace not asked") << false << false << true << true << none << true;
    QTest::newRow("existing, create asked for new files only")
        << false << true << true << true << none << true;
    QTest::newRow("new, create asked, Yes") << false << true << false << true << create << true;
    QTest::newRow("new, create asked, No") << false << true << false << false << create << false;
    QTest::newRow("new, replace asked for existing files only")
        << true << false << false << true << none << true;
    QTest::newRow("new, nothing asked") << false << false << false << true << none << true;
    QTest::newRow("both asked, existing") << true << true << true << true << replace << true;
    QTest::newRow("both asked, new") << true << true << false << true << create << true;
  }

  void saveDialogAsksAsItsSettingsSay() {
    QFETCH(bool, overwrite);
    QFETCH(bool, create);
    QFETCH(bool, exists);
    QFETCH(bool, yes);
    QFETCH(QStringList, asked);
    QFETCH(bool, chosen);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("results.txt"));
    if (exists) WriteFile(path, "kept\n");
    draveth::FileDialogOptions options;
    options.nameFilters = {QStringLiteral("Text (*.txt)")};
    options.confirmOverwrite = overwrite;
    options.confirmCreate = create;
    BoxAnswerer answerer(yes ? QMessageBox::Yes : QMessageBox::No);
    OnNextFileDialog([&path](QFileDialog& dialog) {
      dialog.selectFile(path);
      static_cast<QDialog&>(dialog).accept();  // the button's slot
    });
    const std::optional<QString> result = draveth::QtUserDialogs().saveFile(nullptr, options);
    QCOMPARE(answerer.asked, asked);
    QCOMPARE(result, chosen ? std::optional<QString>(path) : std::nullopt);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             exists ? QStringList{"results.txt"} : QStringList());
  }

  // Save with a name holding a wildcard lists the files it matches and keeps the dialog open;
  // a plain name then closes it. Each row: the name typed -> the files listed.
  void saveDialogFiltersByAWildcardName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("the first name") << "*.bmp" << QStringList{"a.bmp", "b.bmp"};
    QTest::newRow("another ending") << "*.txt" << QStringList{"notes.txt"};
    QTest::newRow("star at the end") << "a*" << QStringList{"a.bmp"};
    QTest::newRow("question mark") << "?.bmp" << QStringList{"a.bmp", "b.bmp"};
  }

  void saveDialogFiltersByAWildcardName() {
    QFETCH(QString, typed);
    QFETCH(QStringList, listed);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const char* name : {"a.bmp", "b.bmp", "notes.txt"}) WriteFile(folder.filePath(name), "x");
    draveth::FileDialogOptions options;
    options.nameFilters = {QStringLiteral("All files (*)")};
    options.initialName = folder.filePath(QStringLiteral("plots.bmp"));
    bool openAfterWildcard = false;
    QStringList seen;
    QStringList beforeTyping;
    QString typedAfter;
    OnNextFileDialog([&](QFileDialog& dialog) {
      beforeTyping = ListedNames(dialog, 3);
      auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name == nullptr) return;
      name->clear();
      QTest::keyClicks(name, typed);
      QTest::keyClick(name, Qt::Key_Return);
      openAfterWildcard = dialog.isVisible();
      seen = ListedNames(dialog, listed.size());
      typedAfter = name->text();
      name->clear();
      QTest::keyClicks(name, QStringLiteral("plots.bmp"));
      QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<QString> chosen = draveth::QtUserDialogs().saveFile(nullptr, options);
    QCOMPARE(beforeTyping, (QStringList{"a.bmp", "b.bmp", "notes.txt"}));
    QVERIFY(openAfterWildcard);
    QCOMPARE(seen, listed);
    QCOMPARE(typedAfter, typed);
    QCOMPARE(chosen, std::optional<QString>(folder.filePath(QStringLiteral("plots.bmp"))));
  }

  // The picture dialog's first name, "*.bmp", stands in the name box as given.
  void saveDialogShowsAWildcardFirstName() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    draveth::FileDialogOptions options;
    options.nameFilters = {QStringLiteral("Bitmaps (*.bmp)")};
    options.initialName = QStringLiteral("*.bmp");
    QString shown;
    OnNextFileDialog([&shown](QFileDialog& dialog) {
      if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        shown = name->text();
      }
    });
    const std::optional<QString> chosen = draveth::QtUserDialogs().saveFile(nullptr, options);
    QVERIFY(QDir::setCurrent(before));
    QVERIFY(!chosen.has_value());
    QCOMPARE(shown, QStringLiteral("*.bmp"));
  }

  void wildcardNamesAreTold_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("wildcard");
    QTest::newRow("star") << "*.bmp" << true;
    QTest::newRow("star in a folder") << "/tmp/x/*.bmp" << true;
    QTest::newRow("question mark") << "plot?.png" << true;
    QTest::newRow("plain name") << "/tmp/x/plots.bmp" << false;
    QTest::newRow("star in the folder only") << "/tmp/*/plots.bmp" << false;
    QTest::newRow("empty") << "" << false;
  }

  void wildcardNamesAreTold() {
    QFETCH(QString, path);
    QFETCH(bool, wildcard);
    QCOMPARE(draveth::IsWildcardName(path), wildcard);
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
    OnNextFileDialog([&](QFileDialog& dialog) {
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
