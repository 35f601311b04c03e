#include "state/ProgramState.h"

#include <QCoreApplication>
#include <QFileInfo>

QString LogPath;
bool InternetAvailable = false;
tProbeTrouble InternetTrouble = tProbeTrouble::None;
bool MainWindowActivated = false;
bool UrlChangeBusy = false;
QString LastSaveFolder;

QString ExecutableFileName() {
  return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

QString LogPathForExecutable() {
  const QFileInfo exe(QCoreApplication::applicationFilePath());
  const QString suffix = exe.suffix();
  QString path = exe.absoluteFilePath();
  if (!suffix.isEmpty()) path.chop(suffix.size() + 1);
  return path + QStringLiteral(".log");
}

void InitialiseProgramState() {
  CaptionHeight = kCaptionBarHeight;
  EdgeHeight = 2;
  // The file name cut by the length of a dot and a three-letter extension; on this
  // platform the executable has none, so the cut never eats into the name itself.
  const QString name = ExecutableFileName();
  ProgramTitle = QFileInfo(name).suffix().size() == 3 ? name.left(name.size() - 4) : name;
  LogPath = LogPathForExecutable();
}

void FinaliseProgramState() {
  ProgramTitle.clear();
  LogPath.clear();
  LastSaveFolder.clear();
}
