#include "kit/DesktopNotification.h"

#include "kit/KitState.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
// The program's id: its icon and desktop entry go by it.
const QString kProgramId = QStringLiteral("org.example.Tarvel");
// The service's own default for how long the notice stays.
constexpr int kDefaultTimeout = -1;

// Whether the service reads the body as markup; empty until a service has answered.
std::optional<bool> bodyMarkup;
// Notices that wait for the answer to the question in flight (summary, body).
std::vector<std::pair<QString, QString>> waiting;

void Notify(QDBusConnection bus, const QString &summary, const QString &body) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                     QStringLiteral("Notify"));
  QVariantMap hints;
  hints.insert(QStringLiteral("desktop-entry"), kProgramId);
  call << ProgramTitle << 0u << kProgramId << summary
       << (bodyMarkup.value_or(false) ? NotificationMarkup(body) : body) << QStringList()
       << hints << kDefaultTimeout;
  // No reply is awaited: a missing or slow service never holds the program up.
  bus.send(call);
}

} // namespace

bool SendDesktopNotification(const QString &summary, const QString &body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  if (bodyMarkup) {
    Notify(bus, summary, body);
    return true;
  }
  // The first notices wait for the capabilities, on the event loop; the program goes on.
  waiting.emplace_back(summary, body);
  if (waiting.size() > 1) return true; // asked already
  const QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kService,
                                                          QStringLiteral("GetCapabilities"));
  auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(ask));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, bus] {
    const QDBusPendingReply<QStringList> reply = *watcher;
    // Without a service nothing is kept: a service that comes later is asked.
    if (!reply.isError()) bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
    for (const auto &[summary, body] : std::exchange(waiting, {}))
      Notify(bus, summary, body);
    watcher->deleteLater();
  });
  return true;
}

QString NotificationBodyText(const QString &text) {
  QString body;
  body.reserve(text.size());
  for (const QChar c : text)
    if (c.category() != QChar::Other_Control) body += c;
  return body;
}

QString NotificationMarkup(const QString &text) {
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

bool NotificationsAwaitAnswer() {
  return !waiting.empty();
}

void ForgetNotificationCapabilities() {
  bodyMarkup.reset();
}
