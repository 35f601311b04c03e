// Wave clips embedded in the program and system beeps.
#pragma once

#include <QString>
#include <cstdint>

// Starts the embedded clip of that name (case ignored) and returns at once; a
// new clip replaces a playing one. False and silence when the clip is missing or
// no device plays it. Never throws.
bool PlaySoundResource(const QString &name);
// Kinds 0 to 5 (bit 7 ignored): simple, asterisk, exclamation, hand, question, default.
void PlayBeep(std::uint8_t kind);
