// Makes the README's pictures of the desktop program: the start menu, and the batch window
// after a finished job on the bundled example. Run it on the offscreen platform
// (scripts/screenshots does): QT_QPA_PLATFORM=offscreen draveth-readme-screenshots
// EXAMPLE_FASTA OUTPUT_FOLDER. The job's results file goes to a temporary folder.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/app_windows.hpp"
#include "fonts/tahoma_font.hpp"

namespace {

// Answers the results dialog with a fixed file and keeps every message for the console.
class FixedAnswers : public draveth::UserDialogs {
 public:
  explicit FixedAnswers(QString resultsFile) : resultsFile_(std::move(resultsFile)) {}
  void information(QWidget*, const QString& text) override { Print(text); }
  void error(QWidget*, const QString& text) override { Print(text); }
  bool askYesNo(QWidget*, const QString& text) override {
    Print(text);
    return false;
  }
  std::optional<QString> openFile(QWidget*, const draveth::FileDialogOptions&) override {
    return std::nullopt;
  }
  std::optional<QString> saveFile(QWidget*, const draveth::FileDialogOptions&) override {
    return resultsFile_;
  }

 private:
  static void Print(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
  QString resultsFile_;
};

bool Save(QWidget& window, const QString& path) {
  if (window.grab().save(path)) return true;
  std::fprintf(stderr, "cannot write '%s'\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: draveth-readme-screenshots EXAMPLE_FASTA OUTPUT_FOLDER\n");
    return 2;
  }
  draveth::RegisterTahoma();
  const QString example = QString::fromLocal8Bit(argv[1]);
  const QDir output(QString::fromLocal8Bit(argv[2]));
  QTemporaryDir scratch;
  FixedAnswers dialogs(scratch.filePath(QStringLiteral("results.txt")));
  draveth::AppWindows windows(dialogs);
  windows.MainMenuPage.show();
  windows.Form1.show();

  draveth::TForm1& form = windows.Form1;
  form.findChild<QLineEdit*>(QStringLiteral("edtFileName"))->setText(example);
  form.findChild<QCheckBox*>(QStringLiteral("cbMRSTest"))->setChecked(true);
  form.findChild<QPushButton*>(QStringLiteral("btnAnalyze"))->click();
  if (!form.AnalysisRunning()) return 1;

  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!form.AnalysisRunning()) loop.quit();
  });
  poll.start(10);
  loop.exec();

  const bool saved =
      Save(windows.MainMenuPage, output.filePath(QStringLiteral("start_menu.png"))) &&
      Save(form, output.filePath(QStringLiteral("vindel_after_job.png")));
  return saved ? 0 : 1;
}
