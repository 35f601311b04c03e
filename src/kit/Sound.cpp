#include "kit/Sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QDirIterator>
#include <QFileInfo>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

namespace {

// The embedded clip whose name matches, letter case ignored, with or without ".wav".
QString FindClip(const QString &name) {
  if (name.isEmpty()) return {};
  QDirIterator it(QStringLiteral(":/sounds"), QDir::Files);
  while (it.hasNext()) {
    const QFileInfo file(it.next());
    if (file.completeBaseName().compare(name, Qt::CaseInsensitive) == 0 ||
        file.fileName().compare(name, Qt::CaseInsensitive) == 0)
      return file.filePath();
  }
  return {};
}

// Starts the clip on the given player, creating it on first use. The player
// belongs to the application object, so it goes away with it. False when there
// is no application, no clip or no device to play on.
bool Play(QPointer<QSoundEffect> &player, const QString &name) {
  if (!QCoreApplication::instance()) return false;
  const QString path = FindClip(name);
  if (path.isEmpty()) return false;
  // Without an output device a sound effect would only report errors.
  if (QMediaDevices::audioOutputs().isEmpty()) return false;
  if (!player) player = new QSoundEffect(QCoreApplication::instance());
  player->stop();
  player->setSource(QUrl(QStringLiteral("qrc") + path));
  player->play();
  return player->status() != QSoundEffect::Error;
}

} // namespace

bool PlaySoundResource(const QString &name) {
  // One player for the clips: a clip started while another plays replaces it.
  static QPointer<QSoundEffect> player;
  try {
    return Play(player, name);
  } catch (...) {
    return false;
  }
}

void PlayBeep(std::uint8_t kind) {
  // The beeps have their own player, so a beep does not cut a clip short.
  static QPointer<QSoundEffect> player;
  kind &= 0x7F;
  // Kinds above 5 are never passed by the program; they sound the simple beep.
  if (kind > 5) kind = 0;
  try {
    if (!Play(player, QStringLiteral("Beep%1").arg(kind)) &&
        qobject_cast<QApplication *>(QCoreApplication::instance()))
      QApplication::beep();
  } catch (...) {
  }
}

void Pause(std::uint32_t milliseconds) {
  QThread::msleep(milliseconds);
}
