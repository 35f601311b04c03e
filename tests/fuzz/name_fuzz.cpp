// The proposed file name for any typed text: a name that a file system takes, or none.
#include "transfer/UrlChecks.h"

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

void Check(const QString &text) {
  const QString name = TargetNameFromUrl(text);
  if (name.isEmpty()) return;
  Require(name.toUtf8().size() <= kMaxFileNameBytes, "longer than a file name may be", name);
  Require(name != QLatin1String(".") && name != QLatin1String(".."), "a dot name", name);
  for (const QChar c : name) {
    Require(c != u'/' && c != u'\\', "a folder separator", name);
    Require(c.category() != QChar::Other_Control, "a control character", name);
  }
  // The name proposes itself: nothing more is taken out or cut.
  Require(TargetNameFromUrl(QStringLiteral("host/") + name) == name, "not stable", name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const char *bytes = reinterpret_cast<const char *>(data);
  Check(QString::fromUtf8(bytes, qsizetype(size)));
  // As UTF-16 too, so that lone surrogates and every control character come in.
  Check(QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2)));
  return 0;
}
