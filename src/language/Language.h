// Interface language: the one program-wide index and the English/Russian text pair.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

enum tLanguage : std::uint8_t { lnEnglish = 0, lnRussian = 1 };

// Always lnEnglish: nothing in the program changes it.
extern tLanguage interfaceLanguage;

// Element 0 is the English text, element 1 the Russian one (UTF-8 literals).
using tTextPair = std::array<const char *, 2>;

// The half of the pair that interfaceLanguage selects, read at the moment of the call.
QString Text(const tTextPair &pair);
