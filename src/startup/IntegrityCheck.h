// Start-up self-check of the program's own executable.
#pragma once

#include <QString>

// Reads the file at path through once; false when it cannot be opened or read.
bool FileReadsThrough(const QString &path);
