// The main window as the program runs it (wired by the program body itself), ended from
// outside during a transfer: downloads
// <url> into <target> (no save dialog), prints "held" once <held> bytes are in, and then
// waits to be ended. With "quit" as the last argument it ends itself the way the desktop
// session does, with the application's Quit event; with "question" it presses Stop and
// prints "held" once the Stop question is open. Exits with the message loop's code.
// Usage: end_helper <url> <target> <held> [quit|question]
#include "ProgramBody.h"
#include "mainwindow/FrmURL.h"
#include "state/ProgramState.h"
#include "support/ChosenTargetWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
  if (argc < 4) return 2;
  QApplication application(argc, argv);
  InternetAvailable = true;
  auto *window = new tChosenTargetWindow(QString::fromLocal8Bit(argv[2]));
  WireMainWindow(application, window);
  window->show();
  window->cmbUrl->setEditText(QString::fromLocal8Bit(argv[1]));

  const std::uint64_t held = std::strtoull(argv[3], nullptr, 10);
  const bool quit = argc > 4 && std::strcmp(argv[4], "quit") == 0;
  const bool question = argc > 4 && std::strcmp(argv[4], "question") == 0;
  const auto report = [] {
    std::printf("held\n");
    std::fflush(stdout);
  };
  QTimer watch, questionWatch;
  QObject::connect(&questionWatch, &QTimer::timeout, [&] {
    if (!QApplication::activeModalWidget()) return;
    questionWatch.stop();
    report();
  });
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (window->LastOutcome().bytesWritten < held) return;
    watch.stop();
    if (question) {
      questionWatch.start(5);
      QMetaObject::invokeMethod(window->btnStop, "click", Qt::QueuedConnection);
      return;
    }
    report();
    if (quit) QCoreApplication::postEvent(&application, new QEvent(QEvent::Quit));
  });
  watch.start(5);
  QTimer::singleShot(0, window, [window] { window->btnDownloadClick(nullptr); });
  return application.exec();
}
