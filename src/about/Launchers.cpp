/*
 * Starts external programs without a shell. ExecuteFile starts a program detached, with
 * "msinfo32.exe" replaced by the first system-information tool found on PATH. OpenTarget hands web
 * and mail addresses to xdg-open or xdg-email through a replaceable opener, which watches the
 * launch and shows an information box on failure. Two function-local statics hold the watch time
 * and the opener. Tests swap them with SetOpenerWatch and SetTargetOpener, which return the
 * previous value so it can be put back. The quoting helpers mirror shell quoting, so one quoted
 * piece stays one argument.
 */
#include "about/Launchers.h"

#include "kit/FocusReturn.h"
#include "platform/WatchedLaunch.h"
#include "state/ProgramState.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <utility>

namespace {

// A function-local static, set to kOpenerWatch on first use and changed only through
// SetOpenerWatch.
std::chrono::milliseconds &OpenerWatch() {
  static std::chrono::milliseconds watch = kOpenerWatch;
  return watch;
}

tTargetOpener &TargetOpener() {
  static tTargetOpener opener = [](const QString &target) {
    // The target is the opener's single argument; ShowUnableToStart runs when the watched launch
    // reports failure.
    StartWatched(OpenerFor(target), {target}, ShowUnableToStart);
  };
  return opener;
}

// One pair of surrounding double quotes taken off, as the shell does.
QString Unquote(const QString &text) {
  if (!text.startsWith(QLatin1Char('"'))) return text;
  // "\"ab\"" gives end 3 and "ab"; "\"ab" has no closing quote, so end is −1 and mid(1) gives
  // "ab"; a lone "\"" gives "".
  const qsizetype end = text.size() > 1 && text.endsWith(QLatin1Char('"')) ? text.size() - 1 : -1;
  return end < 0 ? text.mid(1) : text.mid(1, end - 1);
}

} // namespace

QString QuoteIfNeeded(const QString &text) {
  // An empty text stays empty, so no "\"\"" argument appears; for any text not starting with a
  // quote, Unquote(QuoteIfNeeded(x)) returns x.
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
  // The first tool found in list order wins; with none found the empty result makes ExecuteFile
  // return kExecuteFileNotFound.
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
  // Any verb other than empty or "open" (in any case) returns 31, a failure code because it is 32
  // or below.
  if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
    return kExecuteNoAssociation;
  // The shell got each of the three quoted, so each is one piece: the parameters
  // are one argument, never split or interpreted.
  const QString program = ResolveProgram(QuoteIfNeeded(file));
  if (program.isEmpty()) return kExecuteFileNotFound;
  QStringList arguments;
  if (!parameters.isEmpty()) arguments << Unquote(QuoteIfNeeded(parameters));
  const QString workingFolder = Unquote(QuoteIfNeeded(folder));
  // A start that fails is reported as kExecuteFileNotFound (2), whatever the cause.
  return QProcess::startDetached(program, arguments, workingFolder) ? kExecuteStarted
                                                                    : kExecuteFileNotFound;
}

QString UnableToStartText() {
  return QStringLiteral(
      "Unable to start \"Load Page\".\r\rMake sure you have it properly set-up on your system.");
}

void ShowUnableToStart() {
  const tFocusReturn focusReturn;
  // A carriage return breaks no line in a widget's text; a line feed does.
  QString text = UnableToStartText();
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QMessageBox::information(nullptr, QStringLiteral(" "), text, QMessageBox::Ok);
}

QString OpenerFor(const QString &target) {
  // Case-insensitive, so "MAILTO:" also goes to xdg-email.
  return target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)
             ? QStringLiteral("xdg-email")
             : QStringLiteral("xdg-open");
}

std::chrono::milliseconds SetOpenerWatch(std::chrono::milliseconds watch) {
  return std::exchange(OpenerWatch(), watch);
}

void StartWatched(const QString &program, const QStringList &arguments,
                  std::function<void()> onFailure) {
  // The lambda holds its own copy of onFailure and calls it only on failure and only when it is
  // set.
  LaunchWatched(program, arguments, OpenerWatch(), [onFailure](bool failed) {
    if (failed && onFailure) onFailure();
  });
}

void OpenTarget(const QString &target) {
  TargetOpener()(target);
}

void OpenPage(const QString &address) {
  if (!address.isEmpty()) OpenTarget(address);
}

void OpenMailTo(const QString &address) {
  // For "a@b" the target is "mailto:a@b?subject=" followed by ProgramTitle as it stands.
  if (!address.isEmpty())
    OpenTarget(QStringLiteral("mailto:") + address + QStringLiteral("?subject=") + ProgramTitle);
}

tTargetOpener SetTargetOpener(tTargetOpener opener) {
  // The old opener is moved out before the new one is stored, so the caller can restore it with a
  // second call.
  tTargetOpener previous = std::move(TargetOpener());
  TargetOpener() = std::move(opener);
  return previous;
}
