// The single-instance guard of the start-up sequence.
#pragma once

#include <QString>
#include <cstdint>

// True when this process is the first instance (it now holds the marker named
// by the trimmed name), false when another instance holds it. A blank name or
// size 0 ("Incorrect parameter") and a marker that cannot be made ("Invalid
// memory allocate.") show their error message and end the program with exit
// code 0 (throws tProgramEnd, which the program body catches).
bool IsFirstInstance(const QString &name, std::int32_t size);
