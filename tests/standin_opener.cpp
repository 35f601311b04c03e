// A stand-in for the desktop's opener that writes what it was given to the file named by
// STANDIN_RECORD: a line "fds" with its open descriptors, then its environment, a line each.
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>

extern char **environ;

int main() {
  const char *recordPath = std::getenv("STANDIN_RECORD");
  if (!recordPath) return 2;
  std::string fds = "fds";
  if (DIR *folder = ::opendir("/proc/self/fd")) {
    while (const dirent *entry = ::readdir(folder)) {
      if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == ::dirfd(folder)) continue;
      fds += ' ';
      fds += entry->d_name;
    }
    ::closedir(folder);
  }
  std::string record = fds + '\n';
  for (char **variable = environ; *variable; ++variable)
    record += std::string(*variable) + '\n';
  // Written in one piece before anything else is opened.
  FILE *file = std::fopen(recordPath, "w");
  if (!file) return 2;
  std::fputs(record.c_str(), file);
  return std::fclose(file) == 0 ? 0 : 2;
}
