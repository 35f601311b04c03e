// The screenshot tool: builds every registered shot, shows it, lets it settle
// and grabs it into <folder>/<name>.png.
//   tarvel_screenshots [folder] [name...]   (default folder "screenshots", all shots)
//   tarvel_screenshots --list
#include "kit/Glyphs.h"
#include "screens/ShotRegistry.h"
#include "startup/Application.h"
#include "startup/Modules.h"
#include "state/GuiState.h"
#include "state/ProgramState.h"

#include <QDir>
#include <QEventLoop>
#include <QPixmap>
#include <QTimer>
#include <cstdio>

namespace {

void Settle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

} // namespace

int main(int argc, char **argv) {
  // The main window's "NoInet" page probes now and then: never the real site from here.
  if (qEnvironmentVariableIsEmpty("TARVEL_PROBE_URL"))
    qputenv("TARVEL_PROBE_URL", "http://127.0.0.1:9/");
  // The save dialog's shot is of the toolkit's dialog, the one a widget grab can show, also
  // on a desktop whose own file chooser the program would take.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  TApplication application(argc, argv);
  application.setWindowIcon(ApplicationWindowIcon());
  InitialiseModules();
  ProgramTitle = QStringLiteral("Tarvel");

  QStringList arguments = application.arguments().mid(1);
  if (arguments.value(0) == QStringLiteral("--list")) {
    for (const tShot &shot : Shots())
      std::printf("%s\n", qPrintable(shot.name));
    return 0;
  }
  const QString folder =
      arguments.isEmpty() ? QStringLiteral("screenshots") : arguments.takeFirst();
  QDir().mkpath(folder);

  int failures = 0;
  for (const tShot &shot : Shots()) {
    if (!arguments.isEmpty() && !arguments.contains(shot.name)) continue;
    std::unique_ptr<QWidget> widget = shot.build();
    if (!widget) {
      std::fprintf(stderr, "%s: nothing built\n", qPrintable(shot.name));
      ++failures;
      continue;
    }
    if (!widget->isVisible()) widget->show();
    Settle(shot.settleMs);
    const QPixmap picture = widget->grab();
    const QString path = QDir(folder).filePath(shot.name + QStringLiteral(".png"));
    if (!picture.save(path)) {
      std::fprintf(stderr, "%s: cannot write %s\n", qPrintable(shot.name), qPrintable(path));
      ++failures;
    } else {
      std::printf("%s %dx%d\n", qPrintable(path), picture.width(), picture.height());
    }
    widget.reset();
    Settle(20);
  }

  FinaliseModules();
  return failures == 0 ? 0 : 1;
}
