// A process that asks the instance guard once, prints the answer as one line
// (first, running, incorrect, failed) and, with "hold", keeps its marker until
// its standard input closes or it is killed.
#include "startup/InstanceCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  const tInstanceCheck check =
      CheckFirstInstance(QString::fromUtf8(argv[1]), std::int32_t(std::atoi(argv[2])));
  const char *answer[] = {"first", "running", "incorrect", "failed"};
  std::printf("%s\n", answer[check]);
  std::fflush(stdout);
  if (argc > 3 && std::strcmp(argv[3], "hold") == 0) {
    char c;
    while (::read(0, &c, 1) > 0) {
    }
  }
  return 0;
}
