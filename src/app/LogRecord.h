// The records of the exception log: program file, TAB, time stamp, TAB, raise
// address as 8 upper-case hex digits, TAB, message, then a lone carriage return.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <cstdint>

// Longest message field; longer messages are cut without a mark.
inline constexpr int kLogMessageLength = 260;

// The message with a full stop added unless it is empty or ends with one, cut
// to its first kLogMessageLength characters.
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

// Appends record in the local 8-bit encoding to the file at path, creating it
// when missing; the file is opened for this record only. False when the file
// cannot be opened or the record not written whole.
bool AppendLogRecord(const QString &path, const QString &record);
