#include "about/Launchers.h"

#include "app/ProgramState.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

namespace {

void ShowUnableToStart() {
  // A carriage return breaks no line in a widget's text; a line feed does.
  QString text = UnableToStartText();
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox::information(nullptr, QStringLiteral(" "), text, QMessageBox::Ok);
}

tTargetOpener &TargetOpener() {
  static tTargetOpener opener = [](const QString &target) {
    StartWatched(OpenerFor(target), {target}, ShowUnableToStart);
  };
  return opener;
}

// One pair of surrounding double quotes taken off, as the shell does.
QString Unquote(const QString &text) {
  if (!text.startsWith(QLatin1Char('"'))) return text;
  const qsizetype end = text.size() > 1 && text.endsWith(QLatin1Char('"')) ? text.size() - 1 : -1;
  return end < 0 ? text.mid(1) : text.mid(1, end - 1);
}

} // namespace

QString QuoteIfNeeded(const QString &text) {
  if (text.isEmpty() || text.startsWith(QLatin1Char('"'))) return text;
  return QLatin1Char('"') + text + QLatin1Char('"');
}

QStringList SystemInfoTools() {
  return {QStringLiteral("hardinfo2"),
          QStringLiteral("hardinfo"),
          QStringLiteral("kinfocenter"),
          QStringLiteral("lshw-gtk"),
          QStringLiteral("gnome-system-monitor"),
          QStringLiteral("mate-system-monitor")};
}

QString ResolveProgram(const QString &file) {
  const QString name = Unquote(file);
  if (QFileInfo(name).fileName().compare(QLatin1String("msinfo32.exe"), Qt::CaseInsensitive) != 0)
    return name;
  for (const QString &tool : SystemInfoTools()) {
    const QString path = QStandardPaths::findExecutable(tool);
    if (!path.isEmpty()) return path;
  }
  return QString();
}

unsigned ExecuteFile(const QString &file, const QString &parameters, const QString &verb,
                     QWidget *ownerWindow, const QString &folder, int showCommand) {
  Q_UNUSED(ownerWindow);
  Q_UNUSED(showCommand);
  if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
    return kExecuteNoAssociation;
  // The shell got each of the three quoted, so each is one piece: the parameters
  // are one argument, never split or interpreted.
  const QString program = ResolveProgram(QuoteIfNeeded(file));
  if (program.isEmpty()) return kExecuteFileNotFound;
  QStringList arguments;
  if (!parameters.isEmpty()) arguments << Unquote(QuoteIfNeeded(parameters));
  const QString workingFolder = Unquote(QuoteIfNeeded(folder));
  return QProcess::startDetached(program, arguments, workingFolder) ? kExecuteStarted
                                                                    : kExecuteFileNotFound;
}

QString UnableToStartText() {
  return QStringLiteral(
      "Unable to start \"Load Page\".\r\rMake sure you have it properly set-up on your system.");
}

QString OpenerFor(const QString &target) {
  return target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
             ? QStringLiteral("xdg-email")
             : QStringLiteral("xdg-open");
}

void StartWatched(const QString &program, const QStringList &arguments,
                  std::function<void()> onFailure) {
  auto *process = new QProcess(QCoreApplication::instance());
  process->setProgram(program);
  process->setArguments(arguments);
  // The opener's messages go where ours go; it reads nothing.
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  // Freed first, reported second: the report may run a modal loop of its own.
  const auto ended = [process, onFailure](bool failed) {
    process->deleteLater();
    if (failed && onFailure) onFailure();
  };
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [ended](QProcess::ProcessError error) {
                     // Every other error is followed by finished().
                     if (error == QProcess::FailedToStart) ended(true);
                   });
  QObject::connect(process, &QProcess::finished, process,
                   [ended](int code, QProcess::ExitStatus status) {
                     ended(status != QProcess::NormalExit || code != 0);
                   });
  process->start();
}

void OpenTarget(const QString &target) {
  TargetOpener()(target);
}

void OpenPage(const QString &address) {
  if (!address.isEmpty()) OpenTarget(address);
}

void OpenMailTo(const QString &address) {
  if (!address.isEmpty())
    OpenTarget(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + ProgramTitle);
}

tTargetOpener SetTargetOpener(tTargetOpener opener) {
  tTargetOpener previous = std::move(TargetOpener());
  TargetOpener() = std::move(opener);
  return previous;
}
