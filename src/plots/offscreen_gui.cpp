#include "plots/offscreen_gui.hpp"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace draveth::plots {

namespace {

// QGuiApplication keeps references to its arguments for its whole life.
int gArgumentCount = 1;
char gProgramName[] = "draveth";
char* gArguments[] = {gProgramName, nullptr};

QtMessageHandler gPreviousHandler = nullptr;

// Without a desktop session Qt notes on standard error that it picked a runtime folder itself;
// that is no news to a command-line user, whose standard error carries the program's messages.
void DropRuntimeFolderNotice(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QStringLiteral("QStandardPaths: XDG_RUNTIME_DIR")))
    return;
  if (gPreviousHandler != nullptr) gPreviousHandler(type, context, message);
}

}  // namespace

OffscreenGui::OffscreenGui() {
  if (QGuiApplication::instance() != nullptr) return;
  // Always offscreen: the picture is the same on every platform, and a platform named in the
  // environment that cannot start (xcb without a display) would abort the whole program.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  gPreviousHandler = qInstallMessageHandler(DropRuntimeFolderNotice);
  application_ = std::make_unique<QGuiApplication>(gArgumentCount, gArguments);
  qInstallMessageHandler(gPreviousHandler);
}

OffscreenGui::~OffscreenGui() = default;

}  // namespace draveth::plots
