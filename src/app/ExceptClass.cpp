#include "app/ExceptClass.h"

#include "app/ExceptionInfo.h"
#include "app/LogRecord.h"
#include "app/ProgramState.h"
#include "kit/MessageDialog.h"

#include <QDateTime>

const char *const kExceptionContactLine =
    "Please tell the maker of this program: telephone +1 555 0100.";

QString ExceptionReportText(const QString &className) {
  return QStringLiteral("Exception condition: ") + className + QStringLiteral("\r\n\r\n") +
         QString::fromUtf8(kExceptionContactLine);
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
  ShowMessageCentred(ExceptionReportText(info.className), mkError, false);
}
