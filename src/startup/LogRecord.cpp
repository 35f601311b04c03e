#include "startup/LogRecord.h"

#include <QFile>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString LogMessageField(const QString &message) {
  // A tab or a line end inside the message would shift the fields or split the record
  // for whoever reads the log; every control character becomes a blank.
  QString field = message;
  for (QChar &c : field)
    if (c.category() == QChar::Other_Control) c = u' ';
  if (!field.isEmpty() && !field.endsWith(u'.')) field += u'.';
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
  if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) return date;
  return date + u' ' + locale.toString(time, TimeFormatWithoutZone(locale));
}

std::uint32_t LogAddressOf(const void *address) {
  if (address == nullptr) return 0;
  Dl_info info{};
  const auto value = reinterpret_cast<std::uintptr_t>(address);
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

tLogAppend AppendLogRecord(const QString &path, const QString &record, mode_t mode) {
  const QByteArray name = QFile::encodeName(path);
  int fd;
  do {
    fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return laNotOpened;
  // Under the lock no other Tarvel (another user's, sharing the log beside the executable)
  // appends between the size read here and a cut back to it; closing releases it.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  struct stat before;
  const bool regular = ::fstat(fd, &before) == 0 && S_ISREG(before.st_mode);
  // One write: with O_APPEND the whole record lands at the end in one piece.
  const QByteArray bytes = record.toLocal8Bit();
  ssize_t written;
  do {
    written = ::write(fd, bytes.constData(), size_t(bytes.size()));
  } while (written < 0 && errno == EINTR);
  // A piece of a record (the disk filled up half-way) is taken back off the end, so
  // the log holds whole records only.
  if (written > 0 && written < bytes.size() && regular) ::ftruncate(fd, before.st_size);
  const bool closed = ::close(fd) == 0;
  return written == bytes.size() && closed ? laWritten : laNotWritten;
}

QString StateLogPath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (!state.startsWith(u'/')) {
    const QString home = qEnvironmentVariable("HOME");
    if (!home.startsWith(u'/')) return {};
    state = home + QStringLiteral("/.local/state");
  }
  return state + QStringLiteral("/tarvel/tarvel.log");
}

// Makes the folder at path and every missing folder above it with mode 0700;
// folders that exist already are left as they are.
static bool MakeFolders(const QString &path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat status;
  if (::stat(name.constData(), &status) == 0) return S_ISDIR(status.st_mode);
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash > 0 && !MakeFolders(path.left(slash))) return false;
  return ::mkdir(name.constData(), 0700) == 0 || errno == EEXIST;
}

QString WriteLogRecord(const QString &path, const QString &record) {
  if (AppendLogRecord(path, record) == laWritten) return path;
  const QString state = StateLogPath();
  if (state.isEmpty() || !MakeFolders(state.left(state.lastIndexOf(u'/')))) return {};
  return AppendLogRecord(state, record, 0600) == laWritten ? state : QString();
}
