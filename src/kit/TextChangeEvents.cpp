#include "kit/TextChangeEvents.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QLibraryInfo>
#include <QVersionNumber>
#include <QWidget>

namespace {

// The connection Qt's bridge keeps to the accessibility bus, and where it serves the objects.
const QString kBusName = QStringLiteral("a11y");
const QString kObjectPrefix = QStringLiteral("/org/a11y/atspi/accessible/");

// The application an AT-SPI event comes from: its bus name and its root object, the last
// argument of every event Qt's bridge sends ("siiv(so)").
struct tApplicationReference {
  QString busName;
  QDBusObjectPath root;
};

QDBusArgument &operator<<(QDBusArgument &argument, const tApplicationReference &reference) {
  argument.beginStructure();
  argument << reference.busName << reference.root;
  argument.endStructure();
  return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, tApplicationReference &reference) {
  argument.beginStructure();
  argument >> reference.busName >> reference.root;
  argument.endStructure();
  return argument;
}

// The handler that was there before ours (none, as a rule: Qt's bridge then takes the event).
QAccessible::UpdateHandler previousHandler = nullptr;

} // namespace

bool tTextChangeEvents::QtSendsText() {
  return QLibraryInfo::version() >= QVersionNumber(6, 8, 0);
}

void tTextChangeEvents::Install() {
  static bool installed = false;
  if (installed || QtSendsText()) return;
  installed = true;
  qDBusRegisterMetaType<tApplicationReference>();
  previousHandler = QAccessible::installUpdateHandler(&Handle);
}

void tTextChangeEvents::Handle(QAccessibleEvent *event) {
  const QAccessible::Event type = event->type();
  // Only while a reader listens is the object asked for: a widget still being built may
  // send a change before it can describe itself.
  if ((type == QAccessible::NameChanged || type == QAccessible::DescriptionChanged) &&
      QAccessible::isActive() && Send(event->accessibleInterface(), type))
    return;
  // Every other event goes where it would go without this handler.
  QAccessible::installUpdateHandler(previousHandler);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(&Handle);
}

bool tTextChangeEvents::Send(QAccessibleInterface *iface, QAccessible::Event type) {
  if (!iface || !iface->isValid() || iface->role() == QAccessible::Application) return false;
  QDBusConnection bus(kBusName);
  if (!bus.isConnected()) return false;
  const QString path = kObjectPrefix + QString::number(QAccessible::uniqueId(iface));
  // Qt's bridge serves every object under the prefix; without it the scheme has changed.
  if (!bus.objectRegisteredAt(path)) return false;
  const bool name = type == QAccessible::NameChanged;
  QString text = iface->text(name ? QAccessible::Name : QAccessible::Description);
  // A description taken back (a status line that has gone) leaves the widget's own, its hint,
  // to a reader that asks; the change carries what was set, nothing, so that a reader does
  // not read the hint out as news.
  const auto *widget = qobject_cast<const QWidget *>(iface->object());
  if (!name && widget && widget->accessibleDescription().isEmpty()) text.clear();
  QDBusMessage signal = QDBusMessage::createSignal(
      path, QStringLiteral("org.a11y.atspi.Event.Object"), QStringLiteral("PropertyChange"));
  const tApplicationReference application{bus.baseService(),
                                          QDBusObjectPath(kObjectPrefix + QStringLiteral("root"))};
  signal.setArguments(
      {name ? QStringLiteral("accessible-name") : QStringLiteral("accessible-description"), 0, 0,
       QVariant::fromValue(QDBusVariant(text)), QVariant::fromValue(application)});
  return bus.send(signal);
}
