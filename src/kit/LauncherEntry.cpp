#include "kit/LauncherEntry.h"

#include "kit/ProgramId.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>
#include <algorithm>

namespace {

const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString kPath = QStringLiteral("/org/example/Tarvel/LauncherEntry");
// The entry the signal is for: the program's desktop file.
const QString kDesktopId =
    QStringLiteral("application://") + QLatin1String(kProgramId) + QStringLiteral(".desktop");

} // namespace

TLauncherEntry::TLauncherEntry(QObject *parent) : QObject(parent) {
  pace_.setSingleShot(true);
  pace_.setInterval(kUpdateIntervalMs);
  connect(&pace_, &QTimer::timeout, this, &TLauncherEntry::SendPending);
}

TLauncherEntry::~TLauncherEntry() {
  Clear();
}

void TLauncherEntry::SetProgress(double fraction) {
  pendingVisible_ = true;
  pendingFraction_ = std::clamp(fraction, 0.0, 1.0);
  // Within the interval after the last update the newest value waits for its end.
  if (!pace_.isActive()) SendPending();
}

void TLauncherEntry::SetProgressUnknown() {
  pendingVisible_ = false;
  if (!pace_.isActive()) SendPending();
}

void TLauncherEntry::Clear() {
  pace_.stop();
  pendingVisible_ = false;
  if (sentVisible_) Send(false, sentFraction_);
}

void TLauncherEntry::SendPending() {
  const bool changed = !sentOnce_ || pendingVisible_ != sentVisible_ ||
                       (pendingVisible_ && pendingFraction_ != sentFraction_);
  if (!changed) return;
  if (!Send(pendingVisible_, pendingFraction_)) return;
  pace_.start();
}

bool TLauncherEntry::Send(bool visible, double fraction) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage update = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("Update"));
  QVariantMap properties;
  properties.insert(QStringLiteral("progress-visible"), visible);
  if (visible) properties.insert(QStringLiteral("progress"), fraction);
  update << kDesktopId << properties;
  // A signal has no answer: nothing here waits for the desktop.
  if (!bus.send(update)) return false;
  sentOnce_ = true;
  sentVisible_ = visible;
  sentFraction_ = fraction;
  return true;
}
