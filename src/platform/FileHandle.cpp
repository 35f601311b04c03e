#include "platform/FileHandle.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

tFileHandle::~tFileHandle() {
  Close();
}

tFileHandle tFileHandle::CreateAlways(const QString &path) {
  if (path.isEmpty()) return {};
  const QByteArray name = QFile::encodeName(path);
  int fd;
  do {
    fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return tFileHandle(fd);
}

bool tFileHandle::IsRegularFile() const {
  struct stat info;
  return fd_ >= 0 && ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
}

bool tFileHandle::WriteAll(const char *data, std::size_t size) {
  if (fd_ < 0) return false;
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false; // no progress: treat as a failed write, never spin
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool tFileHandle::Close() {
  if (fd_ < 0) return true;
  // After close() fails the descriptor is gone all the same: never close it twice.
  const int result = ::close(std::exchange(fd_, -1));
  return result == 0 || errno == EINTR;
}
