// The kinds of the program's message dialog: its icon, buttons, sound and caption follow
// from the kind.
#pragma once

#include <cstdint>

enum tMessageKind : std::uint8_t {
  mkInformation = 0,
  mkError = 1,
  mkWarningQuery = 2,
  mkQuestion = 3,
  mkConfirmExit = 4,
  mkAlert = 5,
  mkAccentQuestion = 6,
  mkAccentWarning = 7,
};
