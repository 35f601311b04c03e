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
  // abort is dropped. A log that cannot be written still gives the report.
  void AppException(QObject *sender, std::exception_ptr exception);
};

// The text of the report for an exception of that class.
QString ExceptionReportText(const QString &className);
