#include "kit/KitAccessible.h"

#include "kit/Gauge.h"
#include "kit/GradientCaption.h"
#include "kit/MessageLabel.h"
#include "kit/RxLabel.h"
#include "kit/SecretPanel.h"
#include "kit/TextChangeEvents.h"

#include <QAbstractButton>
#include <QMetaObject>
#include <QPointer>

namespace {

QAccessibleInterface *KitFactory(const QString &className, QObject *object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto *widget = static_cast<QWidget *>(object);
  const QVariant given = object->property(kKitRoleProperty);
  if (given.isValid()) return new TKitAccessible(widget, QAccessible::Role(given.toInt()));
  if (className == QLatin1String("TRxLabel") || className == QLatin1String("TMessageLabel") ||
      className == QLatin1String("TSecretPanel"))
    return new TKitAccessible(widget, QAccessible::StaticText);
  if (className == QLatin1String("TRxGradientCaption"))
    return new TKitAccessible(widget, QAccessible::TitleBar);
  if (className == QLatin1String("TGauge"))
    return new TKitAccessible(widget, QAccessible::ProgressBar);
  // The cycling bar has no value to read: its position only shows that data moves. What it
  // stands for (the count so far) is its description.
  if (className == QLatin1String("TCycleBar"))
    return new TKitAccessible(widget, QAccessible::ProgressBar);
  return nullptr;
}

} // namespace

TKitAccessible::TKitAccessible(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role) {}

// A shadow label that takes the focus with Tab is a link (the About window's lines).
bool TKitAccessible::IsLink() const {
  return qobject_cast<const TRxLabel *>(widget()) && (widget()->focusPolicy() & Qt::TabFocus);
}

QAccessible::Role TKitAccessible::role() const {
  return IsLink() ? QAccessible::Link : QAccessibleWidget::role();
}

QString TKitAccessible::text(QAccessible::Text kind) const {
  const QWidget *shown = widget();
  if (kind == QAccessible::Value) {
    if (const auto *gauge = qobject_cast<const TGauge *>(shown))
      return QString::asprintf("%d%%", gauge->PercentDone());
    return QAccessibleWidget::text(kind);
  }
  if (kind != QAccessible::Name || !shown->accessibleName().isEmpty())
    return QAccessibleWidget::text(kind);
  if (const auto *label = qobject_cast<const TRxLabel *>(shown)) return SpokenText(label->text());
  if (const auto *label = qobject_cast<const TMessageLabel *>(shown))
    return SpokenText(label->text());
  if (const auto *panel = qobject_cast<const TSecretPanel *>(shown))
    return panel->Lines().join(QLatin1Char(' '));
  if (const auto *caption = qobject_cast<const TRxGradientCaption *>(shown))
    return caption->ShownText();
  // Static text of another kind is named by its text property.
  const QVariant text = shown->property("text");
  if (role() == QAccessible::StaticText && text.typeId() == QMetaType::QString)
    return SpokenText(text.toString());
  return QAccessibleWidget::text(kind);
}

QAccessible::State TKitAccessible::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  if (IsLink()) state.linked = true;
  if (role() == QAccessible::StaticText || role() == QAccessible::TitleBar) state.readOnly = true;
  return state;
}

void *TKitAccessible::interface_cast(QAccessible::InterfaceType type) {
  if (type == QAccessible::ValueInterface && qobject_cast<TGauge *>(widget()))
    return static_cast<QAccessibleValueInterface *>(this);
  return QAccessibleWidget::interface_cast(type);
}

QVariant TKitAccessible::currentValue() const {
  if (const auto *gauge = qobject_cast<const TGauge *>(widget())) return gauge->PercentDone();
  return {};
}

bool TKitAccessible::IsPressable() const {
  return IsLink() || qobject_cast<const QAbstractButton *>(widget());
}

QStringList TKitAccessible::actionNames() const {
  QStringList names = QAccessibleWidget::actionNames();
  if (IsPressable()) names.prepend(pressAction());
  return names;
}

void TKitAccessible::doAction(const QString &actionName) {
  if (actionName != pressAction() || !IsPressable()) return QAccessibleWidget::doAction(actionName);
  // Clicked once the call has returned, and only if it can still be clicked then.
  QPointer<QWidget> target = widget();
  QMetaObject::invokeMethod(
      target,
      [target] {
        if (!target || !target->isEnabled() || !target->isVisible()) return;
        if (auto *label = qobject_cast<TRxLabel *>(target.data()))
          emit label->clicked();
        else if (auto *button = qobject_cast<QAbstractButton *>(target.data()))
          button->click();
      },
      Qt::QueuedConnection);
}

void InstallKitAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(&KitFactory);
  tTextChangeEvents::Install();
}
