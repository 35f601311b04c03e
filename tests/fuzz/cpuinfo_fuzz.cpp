// The readers of /proc/cpuinfo and os-release, and the log's message field, over any text.
#include "about/SystemInfo.h"
#include "startup/LogRecord.h"

#include <QLocale>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool holds, const char *what, const QString &text) {
  if (holds) return;
  std::fprintf(stderr, "%s: %s\n", what, text.toUtf8().constData());
  std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

  tWindowsVersionEx info;
  ParseCpuInfo(text, info);
  bool number = false;
  Require(info.ProcessorCount.isEmpty() || (info.ProcessorCount.toInt(&number) > 0 && number),
          "a count that is no number", info.ProcessorCount);
  Require(info.CoProcessor == QLatin1String("Present") ||
              info.CoProcessor == QLatin1String("Absent"),
          "a floating-point unit neither present nor absent", info.CoProcessor);
  Require(!info.ProcessorType.contains(u'\n'), "a name of two lines", info.ProcessorType);
  const tProcessorLine line = ProcessorLineParts(false, info, 3190.0, QLocale::c());
  Require(line.Text().endsWith(QLatin1String(" GHz")), "a line without its speed", line.Text());

  PrettyNameFromOsRelease(text);

  const QString field = LogMessageField(text);
  Require(field.size() <= kLogMessageLength, "a message field too long", field);
  for (const QChar c : field)
    Require(c.category() != QChar::Other_Control, "a control character in a log field", field);
  return 0;
}
