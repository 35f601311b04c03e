// The application-wide exception handler: every exception that escapes a
// window's handlers is appended as one record to the log file (beside the
// executable, or in the user's state folder when that file cannot be opened) and
// reported in the program's message dialog; then the program goes on.
#pragma once

#include <QObject>
#include <QString>
#include <exception>

// The line under the class name in the report.
extern const char *const kExceptionContactLine;

class tExceptClass : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  // Installed as TApplication::OnException; sender is not used. The silent
  // abort is dropped. A log that cannot be written still gives the report, and
  // a message dialog that cannot be built gives it in the stock box.
  void AppException(QObject *sender, std::exception_ptr exception);
};

// The text of the report for an exception of that class. The message, when
// given, follows the class name (for reports that nothing logs).
QString ExceptionReportText(const QString &className, const QString &message = {});

// Shows a report in the toolkit's stock error box, which needs none of the
// program's own windows.
void ShowStockReport(const QString &text);

// The report of an exception that comes while no handler is installed (start-up
// before the handler, the end of the run after the message loop): nothing is
// logged, the stock box shows the class name and the message. The silent abort
// shows nothing.
void ReportUnhandledException(std::exception_ptr exception);
