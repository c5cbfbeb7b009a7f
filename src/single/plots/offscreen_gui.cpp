#include "single/plots/offscreen_gui.hpp"

#include <QByteArray>
#include <QtGlobal>

namespace draveth::plots {

namespace {

// QGuiApplication keeps references to its arguments for its whole life.
int gArgumentCount = 1;
char gProgramName[] = "draveth";
char* gArguments[] = {gProgramName, nullptr};

}  // namespace

OffscreenGui::OffscreenGui() {
  if (QGuiApplication::instance() != nullptr) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  }
  application_ = std::make_unique<QGuiApplication>(gArgumentCount, gArguments);
}

OffscreenGui::~OffscreenGui() = default;

}  // namespace draveth::plots
