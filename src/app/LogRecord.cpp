/*
 * Builds and writes exception-log records. The message is given a full stop and capped, the time
 * follows the locale, and the address is made module-relative; the fields are joined by tabs and
 * end in a carriage return. AppendLogRecord opens the file, writes one record and closes it on
 * each call, so each record lands at the end of the file.
 */
#include "app/LogRecord.h"

#include <QFile>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

QString LogMessageField(const QString &message) {
  QString field = message;
  if (!field.isEmpty() && !field.endsWith(u'.')) field += u'.';
  // The cut comes after the full stop is added, so a 300-character message loses its stop: 301
  // characters are cut to 260.
  if (field.size() > kLogMessageLength) {
    field.truncate(kLogMessageLength);
    // Never leave half of a surrogate pair at the end.
    if (field.back().isHighSurrogate()) field.chop(1);
  }
  return field;
}

// The locale's long time format without its time-zone tokens ("t"), which the
// record does not carry.
static QString TimeFormatWithoutZone(const QLocale &locale) {
  const QString format = locale.timeFormat(QLocale::LongFormat);
  QString result;
  bool quoted = false;
  // Single quotes switch literal mode, so a 't' inside quotes is kept. In "h 'at' t" the quoted
  // "at" stays and the last t goes; the quote marks themselves are copied.
  for (const QChar c : format) {
    if (c == u'\'') quoted = !quoted;
    if (!quoted && c == u't') continue;
    result += c;
  }
  return result.trimmed();
}

QString LogTimeStamp(const QDateTime &moment, const QLocale &locale) {
  const QString date = locale.toString(moment.date(), QLocale::ShortFormat);
  const QTime time = moment.time();
  // Only exact midnight drops the time; 00:00:01 still gets it.
  if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) return date;
  return date + u' ' + locale.toString(time, TimeFormatWithoutZone(locale));
}

std::uint32_t LogAddressOf(const void *address) {
  if (address == nullptr) return 0;
  Dl_info info{};
  const auto value = reinterpret_cast<std::uintptr_t>(address);
  // The offset from the load base of the module holding the address is truncated to 32 bits.
  if (dladdr(address, &info) != 0 && info.dli_fbase != nullptr)
    return std::uint32_t(value - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
  return std::uint32_t(value);
}

QString BuildLogRecord(const QString &programFile, const QString &timeStamp, std::uint32_t address,
                       const QString &message) {
  return programFile + u'\t' + timeStamp + u'\t' +
         QStringLiteral("%1").arg(address, 8, 16, QChar(u'0')).toUpper() + u'\t' +
         LogMessageField(message) + u'\r';
}

bool AppendLogRecord(const QString &path, const QString &record) {
  const QByteArray name = QFile::encodeName(path);
  // With O_APPEND, each write goes to the current end of the file, even when others append too.
  const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const QByteArray bytes = record.toLocal8Bit();
  qsizetype done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    // An interrupted write is retried. A write of zero bytes counts as failure, so the loop cannot
    // spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += n;
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}
