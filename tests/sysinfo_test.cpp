// The processor summary, the 32-bit-on-64-bit test, the clock measurement and
// the system's name.
#include "about/SystemInfo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// Numbers missing from the table, such as 8664, 0 and 587, must give an empty name rather than a
// guess.
TEST(SystemInfo, ProcessorTypeTable) {
  const std::vector<std::pair<std::uint32_t, const char *>> cases = {{386, "Intel 386"},
                                                                     {486, "Intel 486"},
                                                                     {586, "Intel Pentium"},
                                                                     {821, "Motorola 821"},
                                                                     {4000, "Mips R4000"},
                                                                     {10003, "Hitach SH 3"},
                                                                     {10004, "Hitach SH 3E"},
                                                                     {10005, "Hitach SH 4"},
                                                                     {21064, "Alpfa 21064"},
                                                                     {8664, ""},
                                                                     {0, ""},
                                                                     {587, ""}};
  for (const auto &[number, name] : cases)
    EXPECT_EQ(ProcessorTypeName(number), QString::fromUtf8(name)) << number;
}

TEST(SystemInfo, CpuInfoGivesCountNameAndFloatingPointUnit) {
  struct Case {
    const char *text;
    const char *count, *type, *coprocessor;
  };
  // Each case gives the text of a cpuinfo file and the count, name and floating-point field
  // expected from it; an empty file leaves count and name empty and reports the unit as "Absent".
  const Case cases[] = {
      // x86: the name's runs of blanks fold; "fpu : yes" is not the flag list.
      {"processor\t: 0\nmodel name\t: Intel(R)  Core(TM)   i7 CPU\nfpu\t\t: yes\n"
       "flags\t\t: vme fpu de pse\n\nprocessor\t: 1\nmodel name\t: Intel(R)  Core(TM)   i7 CPU\n"
       "flags\t\t: vme fpu de pse\n",
       "2", "Intel(R) Core(TM) i7 CPU", "Present"},
      // A flag list without the unit; "fpu_exception" and "fpu" lines do not count.
      {"processor\t: 0\nmodel name\t: Old Chip\nfpu\t\t: yes\nfpu_exception\t: yes\n"
       "flags\t\t: vme de fpux\n",
       "1", "Old Chip", "Absent"},
      // ARM: "Processor" names the chip, "Features" lists "fp"/"vfp".
      {"Processor\t: ARMv7 Processor rev 10 (v7l)\nprocessor\t: 0\nFeatures\t: half thumb vfp\n"
       "processor\t: 1\nFeatures\t: half thumb vfp\n",
       "2", "ARMv7 Processor rev 10 (v7l)", "Present"},
      {"", "", "", "Absent"},
  };
  for (const Case &c : cases) {
    // A fresh record per case, so no field can carry over from the case before.
    tWindowsVersionEx info;
    ParseCpuInfo(QString::fromUtf8(c.text), info);
    EXPECT_EQ(info.ProcessorCount, c.count) << c.text;
    EXPECT_EQ(info.ProcessorType, c.type) << c.text;
    EXPECT_EQ(info.CoProcessor, c.coprocessor) << c.text;
  }
}

// On this machine: as many processors as are online, a name (x86 kernels always give one)
// and the floating-point unit that every x86 processor has.
TEST(SystemInfo, QueryOnThisMachineFillsEveryField) {
  tWindowsVersionEx info;
  QueryWindowsVersionEx(info);
  // The count is compared as a decimal string with the processors that sysconf reports online.
  EXPECT_EQ(info.ProcessorCount, QString::number(sysconf(_SC_NPROCESSORS_ONLN)));
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_FALSE(info.ProcessorType.trimmed().isEmpty());
  EXPECT_EQ(info.CoProcessor, "Present");
#else
  // Elsewhere the unit may be missing, so either of the two words is accepted, but nothing else.
  EXPECT_TRUE(info.CoProcessor == "Present" || info.CoProcessor == "Absent");
#endif
}

// Megahertz are shown as gigahertz with two decimals in the given locale: 3190 gives "3.19",
// 3194.6 in German gives "3,19", 1234567 gives "1,234.57"; wow64 adds the "(64) " head; a count of
// one, even " 1 " with blanks, shows just "CPU"; an empty name leaves the line starting with ", ".
TEST(SystemInfo, ProcessorLine) {
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  const QLocale german(QLocale::German, QLocale::Germany);
  struct Case {
    bool wow64;
    tWindowsVersionEx info;
    double megahertz;
    QLocale locale;
    QString line;
  };
  const Case cases[] = {
      {true,
       {"8", "Intel Pentium", "Present"},
       3190,
       english,
       QString::fromUtf8("(64) Intel Pentium, «CoProcessor»,  8 CPU, 3.19 GHz")},
      {false, {" 1 ", "Intel Pentium", "Absent"}, 2400, english, "Intel Pentium, CPU, 2.40 GHz"},
      {false, {"4", "AMD EPYC", "Absent"}, 0, english, "AMD EPYC, 4 CPU, 0.00 GHz"},
      {false, {"2", "", "Absent"}, 3194.6, german, ", 2 CPU, 3,19 GHz"},
      // The thousands separator of the locale, and a clock past 2^32 ticks per 500 ms.
      {false, {"1", "X", "Absent"}, 1234567.0, english, "X, CPU, 1,234.57 GHz"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(ProcessorLine(c.wow64, c.info, c.megahertz, c.locale), c.line);
}

// Trademark marks, "CPU", the "@ clock" part and the core-count suffix go, while names without
// them pass unchanged; blanks alone give an empty name.
TEST(SystemInfo, ShortProcessorNameAsSystemToolsShowIt) {
  const std::vector<std::pair<const char *, const char *>> cases = {
      {"Intel(R) Core(TM) i7-10750H CPU @ 2.60GHz", "Intel Core i7-10750H"},
      {"Intel(R) Core(TM) i9-9900K CPU @ 3.60GHz", "Intel Core i9-9900K"},
      {"11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz", "11th Gen Intel Core i7-1165G7"},
      {"13th Gen Intel(R) Core(TM) i7-1355U", "13th Gen Intel Core i7-1355U"},
      {"Intel(R) Core(TM)2 Duo CPU     T7700  @ 2.40GHz", "Intel Core2 Duo T7700"},
      {"Intel(R) Xeon(R) Gold 6248R CPU @ 3.00GHz", "Intel Xeon Gold 6248R"},
      {"Intel(R) Xeon(R) CPU E5-2690 v4 @ 2.60GHz", "Intel Xeon E5-2690 v4"},
      {"AMD Ryzen 7 5800X 8-Core Processor", "AMD Ryzen 7 5800X"},
      {"AMD Ryzen Threadripper 3970X 32-Core Processor", "AMD Ryzen Threadripper 3970X"},
      {"AMD Ryzen Threadripper PRO 3995WX 64-Cores", "AMD Ryzen Threadripper PRO 3995WX"},
      {"AMD EPYC 7763 64-Core Processor", "AMD EPYC 7763"},
      {"AMD FX(tm)-8350 Eight-Core Processor", "AMD FX-8350"},
      {"AMD Athlon(tm) 64 X2 Dual Core Processor 4200+", "AMD Athlon 64 X2 4200+"},
      {"AMD Phenom(tm) II X6 1090T Processor", "AMD Phenom II X6 1090T"},
      {"AMD Ryzen 7 PRO 4750U with Radeon Graphics", "AMD Ryzen 7 PRO 4750U with Radeon Graphics"},
      {"ARMv7 Processor rev 10 (v7l)", "ARMv7 Processor rev 10 (v7l)"},
      {"Intel Pentium", "Intel Pentium"},
      {"AMD EPYC", "AMD EPYC"},
      {"  ", ""},
  };
  for (const auto &[model, name] : cases)
    EXPECT_EQ(ShortProcessorName(QString::fromUtf8(model)), QString::fromUtf8(name)) << model;
  // The line shows the short name and keeps the pieces apart for a window to shorten.
  const tProcessorLine line =
      ProcessorLineParts(true, {"12", "Intel(R) Core(TM) i7-10750H CPU @ 2.60GHz", "Present"}, 2600,
                         QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(line.head, "(64) ");
  EXPECT_EQ(line.name, "Intel Core i7-10750H");
  EXPECT_EQ(line.tail, QString::fromUtf8(", «CoProcessor»,  12 CPU, 2.60 GHz"));
}

// True only for a 32-bit program on a machine string naming a 64-bit kernel; a 64-bit build must
// never report itself as one.
TEST(SystemInfo, Wow64IsA32BitProgramOnA64BitKernel) {
  EXPECT_TRUE(IsWow64For(32, "x86_64"));
  EXPECT_TRUE(IsWow64For(32, "aarch64"));
  EXPECT_FALSE(IsWow64For(32, "i686"));
  EXPECT_FALSE(IsWow64For(64, "x86_64"));
  if (sizeof(void *) == 8) {
    EXPECT_FALSE(IsWow64());
  }
}

namespace {

// A probe with a scripted counter and a clock that the pauses advance.
struct FakeClock {
  // Scripted counter readings, taken front first, one per read; nullopt stands for a read that
  // fails.
  std::vector<std::optional<std::uint64_t>> counter;
  // Fake time in microseconds; only the pauses move it forward.
  std::int64_t now = 1000;
  std::vector<std::uint32_t> pauses;
  int messages = 0;
  tSpeedProbe Probe() {
    tSpeedProbe probe;
    // The lambdas capture this, so the FakeClock must outlive every probe it hands out.
    probe.readCounter = [this] {
      auto value = counter.front();
      counter.erase(counter.begin());
      return value;
    };
    probe.nowMicroseconds = [this] { return now; };
    probe.pause = [this](std::uint32_t ms) {
      pauses.push_back(ms);
      // A pause of ms milliseconds advances the clock by ms * 1000 microseconds, so 500 makes
      // 500000 µs pass.
      now += std::int64_t(ms) * 1000;
    };
    probe.processMessages = [this] { ++messages; };
    return probe;
  }
};

// errno is cleared first because -1 is a valid nice value, so only errno could tell a failure from
// it.
int CurrentNice() {
  errno = 0;
  return getpriority(PRIO_PROCESS, 0);
}

} // namespace

// The measured time is the 500 ms pause, 500000 µs, so 6e9 ticks give 6e9 / 500000 = 12000 MHz;
// the difference exceeds 2^32 (about 4.29e9), so it has to be kept in 64 bits. The 10 ms pause
// comes before the first reading.
TEST(CpuSpeed, TicksOverTheMeasuredTimeUseAll64Bits) {
  FakeClock clock;
  // 6e9 ticks in 500 ms: beyond what 32 bits of difference hold.
  clock.counter = {std::uint64_t(1) << 40, (std::uint64_t(1) << 40) + 6'000'000'000ull};
  EXPECT_DOUBLE_EQ(MeasureCpuSpeed(clock.Probe()), 12000.0);
  EXPECT_EQ(clock.pauses, (std::vector<std::uint32_t>{10, 500}));
  EXPECT_EQ(clock.messages, 2);
}

// The cases are both reads failing, the second failing, a counter running backwards (500 to 400),
// and no change (7 to 7); each gives 0 and must return with the nice value it started from.
TEST(CpuSpeed, UnreadableOrBackwardCounterGivesZeroAndRestoresPriority) {
  const int nice = CurrentNice();
  const std::vector<std::vector<std::optional<std::uint64_t>>> counters = {
      {std::nullopt, std::nullopt}, {100, std::nullopt}, {500, 400}, {7, 7}};
  for (const auto &values : counters) {
    FakeClock clock;
    clock.counter = values;
    EXPECT_EQ(MeasureCpuSpeed(clock.Probe()), 0.0);
    EXPECT_EQ(CurrentNice(), nice);
  }
}

TEST(CpuSpeed, PriorityIsRestoredWhenMessageProcessingThrows) {
  const int nice = CurrentNice();
  FakeClock clock;
  clock.counter = {1, 2};
  tSpeedProbe probe = clock.Probe();
  // Only message processing is replaced, so the counter and clock stay scripted and the exception
  // is the only difference.
  probe.processMessages = [] { throw std::runtime_error("handler failed"); };
  EXPECT_THROW(MeasureCpuSpeed(probe), std::runtime_error);
  // The priority is restored even when the exception leaves MeasureCpuSpeed.
  EXPECT_EQ(CurrentNice(), nice);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(CpuSpeed, TheRealCounterReads) {
  // Any machine that runs this clocks between a few MHz and far beyond 10 GHz.
  const double mhz = MeasureCpuSpeed();
  EXPECT_GT(mhz, 1.0);
  EXPECT_LT(mhz, 100000.0);
}
#endif

// The value may be bare or in single or double quotes; inside double quotes, backslash escapes are
// undone. A commented line does not count, and a missing key gives an empty name.
TEST(SystemInfo, PrettyNameOfOsRelease) {
  const std::vector<std::pair<const char *, const char *>> cases = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME=Arch\n", "Arch"},
      {"PRETTY_NAME='Single quoted'\n", "Single quoted"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\o/\"\n", "Say \"hi\" \\o/"},
      {"NAME=Nameless\n# PRETTY_NAME=commented\n", ""},
      {"", ""},
  };
  for (const auto &[text, name] : cases)
    EXPECT_EQ(PrettyNameFromOsRelease(QString::fromUtf8(text)), QString::fromUtf8(name)) << text;
  EXPECT_FALSE(KernelRelease().isEmpty());
}

// Only the ends are cut: the double blank inside "a  b" stays, and a string of blanks and controls
// alone becomes empty.
TEST(SystemInfo, TrimControlsCutsBlanksAndControlsAtBothEnds) {
  EXPECT_EQ(TrimControls(" \t Service Pack 1\r\n\x01"), "Service Pack 1");
  EXPECT_EQ(TrimControls("\t \n"), "");
  EXPECT_EQ(TrimControls("a  b"), "a  b");
}
