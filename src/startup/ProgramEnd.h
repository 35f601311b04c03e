// Thrown to end the program at once with an exit code: the program body catches
// it, lets the modules finalise and returns the code.
#pragma once

struct tProgramEnd {
  int exitCode = 0;
};

// The exit code of a run that an exception ended: a window of start-up could not be made, or a
// step before the exception handler or after the message loop broke.
inline constexpr int kExitAfterException = 1;
