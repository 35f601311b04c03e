#include "startup/ExceptClass.h"

#include "kit/MessageDialog.h"
#include "startup/ExceptionInfo.h"
#include "startup/LogRecord.h"
#include "state/ProgramState.h"

#include <QDateTime>
#include <QMessageBox>

const char *const kExceptionContactLine =
    "Please tell the maker of this program: telephone +1 555 0100.";

QString ExceptionReportText(const QString &className, const QString &message) {
  QString text = QStringLiteral("Exception condition: ") + className;
  if (!message.isEmpty()) text += QStringLiteral("\r\n") + message;
  return text + QStringLiteral("\r\n\r\n") + QString::fromUtf8(kExceptionContactLine);
}

void ShowStockReport(const QString &text) {
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // The exception's message may quote outside text (a path, a server's answer): it
  // shows as it is, never as markup.
  QMessageBox box(QMessageBox::Critical, ProgramTitle, plain, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ReportUnhandledException(std::exception_ptr exception) {
  const tExceptionInfo info = DescribeException(exception);
  if (!info.silent) ShowStockReport(ExceptionReportText(info.className, info.message));
}

void tExceptClass::AppException(QObject *, std::exception_ptr exception) {
  const tExceptionInfo info = DescribeException(exception);
  if (info.silent) return;
  try {
    const QString path = LogPath.trimmed().isEmpty() ? LogPathForExecutable() : LogPath;
    const QString record =
        BuildLogRecord(ExecutableFileName(), LogTimeStamp(QDateTime::currentDateTime()),
                       LogAddressOf(info.raiseAddress), info.message);
    // Beside the executable, else in the user's state folder; a log that cannot
    // be written anywhere must not hide the report from the user.
    WriteLogRecord(path, record);
  } catch (...) {
  }
  const QString report = ExceptionReportText(info.className);
  try {
    ShowMessageCentred(report, mkError, false);
  } catch (...) {
    // The message dialog could not be built: the report must still be seen, and it must not
    // come back here through the dialog that failed.
    ShowStockReport(report);
  }
}
