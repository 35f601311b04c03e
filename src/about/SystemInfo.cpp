/*
 * Gathers what the About window shows about the machine: processor count, name and floating-point
 * unit from /proc/cpuinfo; whether a 32-bit build runs on a 64-bit kernel; the pretty name from
 * os-release; the kernel release; and the clock measured from the time-stamp counter over a
 * half-second pause. The parsers ParseCpuInfo, PrettyNameFromOsRelease, ShortProcessorName and
 * IsWow64For take plain values, and thin readers make the file and system calls, so fixed input
 * can be fed in. MeasureCpuSpeed takes its counter, clock, pause and event pump from a
 * tSpeedProbe, which DefaultSpeedProbe fills with the real ones. ProcessorLineParts joins the
 * results into head, name and tail.
 */
#include "about/SystemInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <thread>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

// Only the listed numbers have names; any other number gives an empty string.
QString ProcessorTypeName(std::uint32_t number) {
  switch (number) {
  case 386:
    return QStringLiteral("Intel 386");
  case 486:
    return QStringLiteral("Intel 486");
  case 586:
    return QStringLiteral("Intel Pentium");
  case 821:
    return QStringLiteral("Motorola 821");
  case 4000:
    return QStringLiteral("Mips R4000");
  case 10003:
    return QStringLiteral("Hitach SH 3");
  case 10004:
    return QStringLiteral("Hitach SH 3E");
  case 10005:
    return QStringLiteral("Hitach SH 4");
  case 21064:
    return QStringLiteral("Alpfa 21064");
  default:
    return QString();
  }
}

void ParseCpuInfo(const QString &cpuinfo, tWindowsVersionEx &info) {
  // Where the processor's name stands, by architecture: x86, MIPS, older ARM, PowerPC.
  static const QStringList nameKeys = {QStringLiteral("model name"), QStringLiteral("cpu model"),
                                       QStringLiteral("Processor"), QStringLiteral("cpu")};
  int count = 0;
  // Starting past the last key lets the first name key found win, and a later key replaces it only
  // when it stands earlier in nameKeys. With "Processor" (rank 2) and "model name" (rank 0),
  // either order gives the "model name" value. A repeated key of the same rank keeps its first
  // value.
  int nameRank = nameKeys.size();
  QString name;
  bool fpu = false;
  for (const QString &line : cpuinfo.split(QLatin1Char('\n'))) {
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon < 0) continue;
    const QString key = line.left(colon).trimmed();
    const QString value = line.mid(colon + 1).trimmed();
    // Keys compare case-sensitively, so "processor" lines are counted and "Processor" is a name
    // key.
    if (key == QLatin1String("processor")) {
      ++count;
    } else if (const qsizetype rank = nameKeys.indexOf(key); rank >= 0 && rank < nameRank) {
      nameRank = int(rank);
      name = value.simplified();
    } else if (key == QLatin1String("flags") || key == QLatin1String("Features")) {
      // x86 names the unit "fpu"; ARM names it "fp" or "vfp".
      const QStringList flags = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      // Once any flags or Features line names the unit, fpu stays true.
      fpu = fpu || flags.contains(QLatin1String("fpu")) || flags.contains(QLatin1String("fp")) ||
            flags.contains(QLatin1String("vfp"));
    }
  }
  // Without "processor" lines the count stays empty, and QueryWindowsVersionEx fills it in from
  // sysconf.
  info.ProcessorCount = count > 0 ? QString::number(count) : QString();
  info.ProcessorType = name;
  // ProcessorLineParts tests for exactly "Present".
  info.CoProcessor = fpu ? QStringLiteral("Present") : QStringLiteral("Absent");
}

void QueryWindowsVersionEx(tWindowsVersionEx &info) {
  QFile file(QStringLiteral("/proc/cpuinfo"));
  QString text;
  if (file.open(QIODevice::ReadOnly | QIODevice::Text))
    text = QString::fromLocal8Bit(file.readAll());
  ParseCpuInfo(text, info);
  if (info.ProcessorCount.isEmpty()) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns −1 on error, so any non-positive answer becomes 1.
    info.ProcessorCount = QString::number(online > 0 ? online : 1);
  }
}

bool IsWow64For(int pointerBits, const QString &kernelMachine) {
  // A 32-bit build on "x86_64" gives true; "s390x" contains no "64" and is listed apart; a 64-bit
  // build always gives false.
  return pointerBits == 32 &&
         (kernelMachine.contains(QLatin1String("64")) || kernelMachine == QLatin1String("s390x"));
}

bool IsWow64() {
  utsname names{};
  if (uname(&names) != 0) return false;
  return IsWow64For(int(sizeof(void *) * 8), QString::fromLocal8Bit(names.machine));
}

namespace {

// Raises the scheduling priority of the calling thread as far as the system lets
// this process, and puts back what was there when it goes out of scope, also when
// an exception passes through.
class tRaisedPriority {
public:
  tRaisedPriority() {
    // getpriority may rightly return −1, so only a reset errno tells an error apart.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    // Asks for nice −20; when the system refuses, nothing is saved, so the destructor puts nothing
    // back.
    if (errno == 0 && setpriority(PRIO_PROCESS, 0, -20) == 0) {
      savedNice_ = nice;
      niceRaised_ = true;
    }
    if (pthread_getschedparam(pthread_self(), &savedPolicy_, &savedParam_) == 0) {
      sched_param top{};
      top.sched_priority = sched_get_priority_max(SCHED_FIFO);
      // SCHED_FIFO at its highest priority; when that is refused, threadRaised_ stays false and
      // the policy is left alone.
      threadRaised_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &top) == 0;
    }
  }
  ~tRaisedPriority() {
    // Undone in the reverse order of raising.
    if (threadRaised_) pthread_setschedparam(pthread_self(), savedPolicy_, &savedParam_);
    if (niceRaised_) setpriority(PRIO_PROCESS, 0, savedNice_);
  }
  tRaisedPriority(const tRaisedPriority &) = delete;
  tRaisedPriority &operator=(const tRaisedPriority &) = delete;

private:
  int savedNice_ = 0;
  bool niceRaised_ = false;
  int savedPolicy_ = SCHED_OTHER;
  sched_param savedParam_{};
  bool threadRaised_ = false;
};

std::optional<std::uint64_t> ReadTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
  // A process may be barred from the counter; reading it then raises a fault.
  int mode = PR_TSC_ENABLE;
  // When the query itself fails, the counter is read anyway.
  if (prctl(PR_GET_TSC, &mode, 0, 0, 0) == 0 && mode == PR_TSC_SIGSEGV) return std::nullopt;
  return __rdtsc();
#else
  // Other architectures have no counter here, so MeasureCpuSpeed returns 0 on them.
  return std::nullopt;
#endif
}

} // namespace

tSpeedProbe DefaultSpeedProbe() {
  tSpeedProbe probe;
  probe.readCounter = ReadTimeStampCounter;
  // A steady clock, so changes to the wall clock do not skew the measured interval.
  probe.nowMicroseconds = [] {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  probe.pause = [](std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  };
  probe.processMessages = [] {
    // Without an application object there are no events to process, so the probe also works
    // outside Qt.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  };
  return probe;
}

double MeasureCpuSpeed() {
  return MeasureCpuSpeed(DefaultSpeedProbe());
}

double MeasureCpuSpeed(const tSpeedProbe &probe) {
  std::optional<std::uint64_t> first, second;
  std::int64_t started = 0, ended = 0;
  {
    // The inner scope ends right after the second reading, so the raised priority does not outlast
    // the measurement.
    tRaisedPriority raised;
    // Pending events are handled, and a 10 ms pause taken, before the first reading, so handling
    // them does not fall between the two readings.
    probe.processMessages();
    probe.pause(10);
    first = probe.readCounter();
    started = probe.nowMicroseconds();
    probe.pause(500);
    second = probe.readCounter();
    ended = probe.nowMicroseconds();
    probe.processMessages();
  }
  // 1 500 000 000 ticks over 500 000 µs gives 3000 MHz. The result is 0 when a reading is missing,
  // the counter did not advance, or no time passed.
  if (!first || !second || *second <= *first || ended <= started) return 0.0;
  // The full 64-bit difference over the time that really passed: ticks per
  // microsecond are MHz, whatever the clock and however long the pause overran.
  return double(*second - *first) / double(ended - started);
}

QString ShortProcessorName(const QString &modelName) {
  using tPattern = QRegularExpression;
  // Static, so the patterns are compiled once, and applied in this order.
  static const std::pair<tPattern, QString> cuts[] = {
      // Trade marks, written out or as signs: "Core(TM)2" is "Core2".
      {tPattern(QStringLiteral("\\((R|TM)\\)|[®™]"), tPattern::CaseInsensitiveOption), QString()},
      // The rated clock: the measured one follows in the line.
      {tPattern(QStringLiteral("@\\s*[0-9]+([.,][0-9]+)?\\s*[GM]Hz"),
                tPattern::CaseInsensitiveOption),
       QStringLiteral(" ")},
      // The core count, with "Processor" after it or not: the line gives the count.
      {tPattern(QStringLiteral("\\b([0-9]+-|(Dual|Triple|Quad|Six|Eight|Ten|Twelve|Sixteen)[- ])"
                               "Cores?\\b(\\s+Processor\\b)?"),
                tPattern::CaseInsensitiveOption),
       QStringLiteral(" ")},
      {tPattern(QStringLiteral("\\bCPU\\b")), QStringLiteral(" ")},
      {tPattern(QStringLiteral("\\s+Processor\\s*$"), tPattern::CaseInsensitiveOption), QString()},
  };
  QString name = modelName;
  // "Brand(R) Model(TM) X1 CPU @ 3.10GHz" becomes "Brand Model X1 CPU @ 3.10GHz", then "Brand
  // Model X1 CPU  " after the rated clock goes, then blanks, which simplified() collapses to
  // "Brand Model X1".
  for (const auto &[pattern, replacement] : cuts)
    name.replace(pattern, replacement);
  return name.simplified();
}

tProcessorLine ProcessorLineParts(bool wow64, const tWindowsVersionEx &info, double megahertz,
                                  const QLocale &locale) {
  tProcessorLine line;
  if (wow64) line.head = QStringLiteral("(64) ");
  line.name = ShortProcessorName(info.ProcessorType);
  line.tail = info.CoProcessor == QLatin1String("Present") ? QStringLiteral(", «CoProcessor»,  ")
                                                           : QStringLiteral(", ");
  const QString count = info.ProcessorCount.trimmed();
  // A count of "1" is left out. For "4" at 3000 MHz in an English locale, the tail is ", 4 CPU,
  // 3.00 GHz".
  if (count != QLatin1String("1")) line.tail += count + QLatin1Char(' ');
  line.tail += QStringLiteral("CPU, ");
  // The locale picks the decimal separator: 3000 MHz gives "3.00" or "3,00".
  line.tail += locale.toString(megahertz / 1000.0, 'f', 2) + QStringLiteral(" GHz");
  return line;
}

QString ProcessorLine(bool wow64, const tWindowsVersionEx &info, double megahertz,
                      const QLocale &locale) {
  return ProcessorLineParts(wow64, info, megahertz, locale).Text();
}

QString PrettyNameFromOsRelease(const QString &osRelease) {
  QString result;
  for (const QString &raw : osRelease.split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (!line.startsWith(QLatin1String("PRETTY_NAME="))) continue;
    // sizeof counts the closing NUL, so minus 1 is the 12 characters of "PRETTY_NAME=".
    QString value = line.mid(int(sizeof("PRETTY_NAME=")) - 1);
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front()) {
      // Only double-quoted values take backslash escapes; single-quoted ones are kept literally.
      const bool escapes = value.front() == QLatin1Char('"');
      value = value.mid(1, value.size() - 2);
      if (escapes) {
        QString plain;
        for (qsizetype i = 0; i < value.size(); ++i) {
          // A backslash keeps the character after it: a\"b becomes a"b; a lone backslash at the
          // end stays.
          if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) ++i;
          plain += value[i];
        }
        value = plain;
      }
    }
    result = value; // the last assignment wins, as in a shell
  }
  return result;
}

QString SystemProductName() {
  // The first file that opens is used, even when it holds no PRETTY_NAME, which gives an empty
  // name.
  for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
    QFile file(QString::fromLatin1(path));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
      return PrettyNameFromOsRelease(QString::fromUtf8(file.readAll()));
  }
  utsname names{};
  // Without os-release, the kernel's system name from uname is used instead.
  return uname(&names) == 0 ? QString::fromLocal8Bit(names.sysname) : QString();
}

QString KernelRelease() {
  utsname names{};
  return uname(&names) == 0 ? QString::fromLocal8Bit(names.release) : QString();
}

QString TrimControls(const QString &text) {
  qsizetype begin = 0, end = text.size();
  // Every code up to U+0020, the controls and the space, is cut from both ends; the inside is
  // kept, so "\t x\n" gives "x".
  while (begin < end && text[begin].unicode() <= ' ')
    ++begin;
  while (end > begin && text[end - 1].unicode() <= ' ')
    --end;
  return text.mid(begin, end - begin);
}
