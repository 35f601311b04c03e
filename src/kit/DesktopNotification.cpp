#include "kit/DesktopNotification.h"

#include "kit/KitState.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The program's id: its icon and desktop entry go by it.
const QString kProgramId = QStringLiteral("org.example.Tarvel");
// The service's own default for how long the notice stays.
constexpr int kDefaultTimeout = -1;

} // namespace

bool SendDesktopNotification(const QString &summary, const QString &body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                     QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), kProgramId);
  call << ProgramTitle << 0u << kProgramId << summary << body << QStringList() << hints
       << kDefaultTimeout;
  // No reply is awaited: a missing or slow service never holds the program up.
  return bus.send(call);
}

QString NotificationBodyText(const QString &text) {
  QString body;
  body.reserve(text.size());
  for (const QChar c : text) {
    if (c == QLatin1Char('&'))
      body += QStringLiteral("&amp;");
    else if (c == QLatin1Char('<'))
      body += QStringLiteral("&lt;");
    else if (c == QLatin1Char('>'))
      body += QStringLiteral("&gt;");
    else
      body += c;
  }
  return body;
}
