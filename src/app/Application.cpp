#include "app/Application.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject *receiver, QEvent *event) {
  if (!OnException) return QApplication::notify(receiver, event);
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // The handler reports and returns; the event counts as not handled and the
    // loop goes on. A handler that fails itself must not end the program.
    const auto handler = OnException;
    try {
      handler(std::current_exception());
    } catch (...) {
    }
    return false;
  }
}
