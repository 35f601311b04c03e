// A program that opens one web page the way the About window does, with the opener
// watch given in milliseconds, and ends after a while: prints "box" for every
// "Unable to start" box it sees (and closes it), then "end".
// With a guard name it holds the instance marker of that name for its run, as the program
// does.
// Usage: opener_helper <watch ms> <address> <run ms> [guard name]
#include "about/Launchers.h"
#include "startup/InstanceCheck.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  if (argc < 4) return 2;
  QApplication application(argc, argv);
  SetOpenerWatch(std::chrono::milliseconds(std::atoi(argv[1])));
  if (argc > 4 && CheckFirstInstance(QString::fromLocal8Bit(argv[4]), 1) != icFirst) return 3;
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      std::printf("box\n");
      std::fflush(stdout);
      box->accept();
    }
  });
  boxes.start(20);
  OpenPage(QString::fromUtf8(argv[2]));
  QTimer::singleShot(std::atoi(argv[3]), &application, &QApplication::quit);
  application.exec();
  std::printf("end\n");
  return 0;
}
