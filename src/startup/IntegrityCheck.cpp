/*
 * Reads a file to its end in 64 KiB pieces and throws the data away; only an open or read error
 * gives false.
 */
#include "startup/IntegrityCheck.h"

#include <QFile>

bool FileReadsThrough(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  char buffer[65536];
  for (;;) {
    const qint64 n = file.read(buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) return true;
  }
}
