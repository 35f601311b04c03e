// What the About window tells about the computer: the processor summary, the
// 32-bit-on-64-bit test, the clock measurement, the system's name and kernel.
// Display-free: QtCore and the standard library only.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

// Texts about the processor; all empty before the query.
struct tWindowsVersionEx {
  QString ProcessorCount; // number of processors, in decimal
  QString ProcessorType;  // the processor's name
  QString CoProcessor;    // "Present" or "Absent"
};

// The name of a processor type number (386, 486, 586, ...); empty for a number
// outside the table.
QString ProcessorTypeName(std::uint32_t number);

// Fills the record from the text of /proc/cpuinfo: the count of "processor"
// entries, the first "model name" (blanks simplified) and the floating-point
// unit from the flag lists.
void ParseCpuInfo(const QString &cpuinfo, tWindowsVersionEx &info);
// Fills the record from this machine's /proc/cpuinfo; raises nothing. An
// unreadable file gives the count of online processors and "Absent".
void QueryWindowsVersionEx(tWindowsVersionEx &info);

// True for a 32-bit program on a 64-bit kernel (machine as uname reports it).
bool IsWow64For(int pointerBits, const QString &kernelMachine);
bool IsWow64();

// Everything the clock measurement reads and waits on, so that tests can stand
// in for the counter and the clock. The default reads the time-stamp counter
// (empty where the processor has none), the steady clock and sleeps.
struct tSpeedProbe {
  std::function<std::optional<std::uint64_t>()> readCounter;
  std::function<std::int64_t()> nowMicroseconds;
  std::function<void(std::uint32_t)> pause;
  std::function<void()> processMessages;
};
tSpeedProbe DefaultSpeedProbe();

// The processor's clock in MHz: counter ticks over about 500 ms, taken after a
// 10 ms pause, with the process and thread priorities raised where the system
// allows it and restored before returning. 0 when the counter cannot be read.
double MeasureCpuSpeed();
double MeasureCpuSpeed(const tSpeedProbe &probe);

// A processor's model name as system tools show it: without the marks "(R)", "(TM)",
// the word "CPU", the rated clock ("@ 2.60GHz"), the core count ("8-Core Processor")
// and a closing "Processor", with runs of blanks folded and both ends trimmed.
// "Intel(R) Core(TM) i7-10750H CPU @ 2.60GHz" gives "Intel Core i7-10750H".
QString ShortProcessorName(const QString &modelName);

// The About window's processor line in three pieces, so that a window too narrow for
// the whole line can shorten the name alone: head is "(64) " or empty, name the short
// processor name, tail the rest from the comma after the name to " GHz".
struct tProcessorLine {
  QString head;
  QString name;
  QString tail;
  QString Text() const { return head + name + tail; }
};
tProcessorLine ProcessorLineParts(bool wow64, const tWindowsVersionEx &info, double megahertz,
                                  const QLocale &locale = QLocale());
// The whole line, e.g. "(64) Intel Pentium, «CoProcessor»,  8 CPU, 3.19 GHz".
QString ProcessorLine(bool wow64, const tWindowsVersionEx &info, double megahertz,
                      const QLocale &locale = QLocale());

// PRETTY_NAME of an os-release text, unquoted; empty when absent.
QString PrettyNameFromOsRelease(const QString &osRelease);
// The system's name from /etc/os-release (or /usr/lib/os-release); the kernel's
// name when neither can be read.
QString SystemProductName();
// The kernel release as uname reports it (e.g. "6.1.0-13-amd64").
QString KernelRelease();

// Spaces and control characters cut from both ends.
QString TrimControls(const QString &text);
