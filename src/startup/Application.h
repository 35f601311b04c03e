// The program's application object: a QApplication whose notify() hands every
// exception that escapes an event handler to the installed exception handler.
#pragma once

#include <QApplication>
#include <exception>
#include <functional>

class TApplication : public QApplication {
  Q_OBJECT
public:
  TApplication(int &argc, char **argv);

  // The exception event. Set: the handler gets an exception that escapes an
  // event handler, and the event loop carries on. Empty (start-up before the
  // handler, the end of the run): the exception must not unwind through the
  // toolkit's event loops, so it is reported in the stock box and the program
  // ends at once with kExitAfterException.
  std::function<void(std::exception_ptr)> OnException;

  bool notify(QObject *receiver, QEvent *event) override;

  // Hands a caught exception to OnException of the program's application object,
  // as notify() does for one that escapes an event handler. False when there is
  // no such handler: the caller then lets the exception go on.
  static bool HandleException(std::exception_ptr exception);
};
