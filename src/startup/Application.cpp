#include "startup/Application.h"

#include "kit/KitAccessible.h"
#include "startup/ExceptClass.h"
#include "startup/ProgramEnd.h"

#include <cstdio>
#include <cstdlib>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv) {
  // The painted widgets describe themselves to a screen reader from the first window on.
  InstallKitAccessibility();
}

bool TApplication::notify(QObject *receiver, QEvent *event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // The handler reports and returns; the event counts as not handled and the
    // loop goes on. Without a handler the exception cannot safely unwind
    // through the toolkit's loops: the stock box reports it and the program
    // ends here.
    if (HandleException(std::current_exception())) return false;
    ReportUnhandledException(std::current_exception());
    std::fflush(nullptr);
    std::_Exit(kExitAfterException);
  }
}

bool TApplication::HandleException(std::exception_ptr exception) {
  auto *application = qobject_cast<TApplication *>(QCoreApplication::instance());
  if (!application || !application->OnException) return false;
  // A copy: the handler may replace itself. One that fails itself must not end
  // the program.
  const auto handler = application->OnException;
  try {
    handler(exception);
  } catch (...) {
  }
  return true;
}
