#include "ui/scrolling_form.hpp"

#include <QFrame>
#include <QList>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace draveth {

namespace {

// Small enough for any screen, large enough to show a corner of the page and the scroll bars.
constexpr QSize kSmallestForm(120, 120);

}  // namespace

void MakeContentsScrollable(QWidget& form) {
  const QSize designed = form.size();
  const QList<QWidget*> controls = form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);

  auto* area = new QScrollArea(&form);
  area->setObjectName(QStringLiteral("formScrollArea"));
  area->setFrameShape(QFrame::NoFrame);
  area->setFocusPolicy(Qt::NoFocus);
  // The page shows the form's own background, not the scroll area's darker one.
  area->setBackgroundRole(QPalette::Window);
  area->viewport()->setBackgroundRole(QPalette::Window);
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("formPage"));
  page->setFixedSize(designed);
  area->setWidget(page);  // the page belongs to the form's window before the controls move
  for (QWidget* control : controls) {
    const QRect place = control->geometry();
    const bool shown = !control->isHidden();
    control->setParent(page);
    control->setGeometry(place);
    control->setVisible(shown);
  }

  auto* layout = new QVBoxLayout(&form);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area);
  const int bar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &form);
  form.setMinimumSize(kSmallestForm);
  form.setMaximumSize(designed + QSize(bar, bar));
  form.resize(designed);
}

QSize FittedClientSize(QSize designed, const QRect& available, QSize frameExtra,
                       int scrollBarExtent) {
  const QSize room = available.size() - frameExtra;
  QSize size = designed;
  if (size.height() > room.height()) size.rwidth() += scrollBarExtent;
  if (size.width() > room.width()) size.rheight() += scrollBarExtent;
  return size.boundedTo(room).expandedTo(kSmallestForm);
}

QSize FittedClientSize(const QWidget& form, const QRect& available, QSize frameExtra) {
  const int bar = form.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &form);
  return FittedClientSize(form.size(), available, frameExtra, bar);
}

}  // namespace draveth
