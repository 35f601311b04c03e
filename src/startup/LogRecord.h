// The records of the exception log: program file, TAB, time stamp, TAB, raise
// address as 8 upper-case hex digits, TAB, message, then a lone carriage return.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>
#include <sys/types.h>

// Longest message field; longer messages are cut without a mark.
inline constexpr int kLogMessageLength = 260;

// The message with its control characters (tab, line ends, ...) made blanks and a
// full stop added unless it is empty or ends with one, cut to its first
// kLogMessageLength characters.
QString LogMessageField(const QString &message);

// The locale's short date, a blank and its long time (without a time-zone
// name); date alone when the time is exactly 00:00:00.
QString LogTimeStamp(const QDateTime &moment, const QLocale &locale = QLocale::system());

// A code address as 32 bits: its offset inside the executable or library that
// holds it (what addr2line takes), or the low 32 bits when no module holds it;
// 0 for no address.
std::uint32_t LogAddressOf(const void *address);

// One whole record, ending in "\r".
QString BuildLogRecord(const QString &programFile, const QString &timeStamp, std::uint32_t address,
                       const QString &message);

// What came of appending a record to a log file.
enum tLogAppend : std::uint8_t { laWritten, laNotOpened, laNotWritten };

// Appends record in the local 8-bit encoding to the file at path in one write,
// creating the file with the given mode when missing; the file is opened for
// this record only. A record written in part (a full disk) is cut off again; the write
// and the cut happen under an flock, so a record that another process appends is never cut.
tLogAppend AppendLogRecord(const QString &path, const QString &record, mode_t mode = 0644);

// The log of the user's state folder: tarvel/tarvel.log under $XDG_STATE_HOME,
// or under ~/.local/state when that is unset or not absolute. Empty when no
// absolute home folder is known either.
QString StateLogPath();

// Appends record to the log at path; when that file cannot be opened (the
// executable's folder is read-only once installed) or the record cannot be
// written whole (a full disk), to StateLogPath() instead,
// making its missing folders with mode 0700 and the file with mode 0600. The
// path the record went to, or empty when neither place took it.
QString WriteLogRecord(const QString &path, const QString &record);
