// Thrown to end the program at once with an exit code: the program body catches
// it, lets the modules finalise and returns the code.
#pragma once

struct tProgramEnd {
  int exitCode = 0;
};
