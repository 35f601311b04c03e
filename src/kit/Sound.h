// Wave clips embedded in the program, system beeps and a plain pause.
#pragma once

#include <QString>
#include <cstdint>

// Starts the embedded clip of that name (case ignored) and returns at once; a
// new clip replaces a playing one. False and silence when the clip is missing or
// no device plays it. Never throws.
bool PlaySoundResource(const QString &name);
// Kinds 0 to 5 (bit 7 ignored): simple, asterisk, exclamation, hand, question, default.
void PlayBeep(std::uint8_t kind);
// Suspends the calling thread; window messages are not processed meanwhile.
void Pause(std::uint32_t milliseconds);
