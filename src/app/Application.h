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

  // The exception event. Empty: an escaping exception takes the default course
  // (it propagates and ends the program). Set: the handler gets it and the
  // event loop carries on.
  std::function<void(std::exception_ptr)> OnException;

  bool notify(QObject *receiver, QEvent *event) override;

  // Hands a caught exception to OnException of the program's application object,
  // as notify() does for one that escapes an event handler. False when there is
  // no such handler: the caller then lets the exception go on.
  static bool HandleException(std::exception_ptr exception);
};
