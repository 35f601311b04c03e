#include "platform/InstanceObject.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString tInstanceObject::FilePath(const QString &folder, const QString &name) {
  return folder + QLatin1Char('/') + FileName(name);
}

QString tInstanceObject::FileName(const QString &name) {
  // Any name maps to one file name of its own: '/', '%' and control bytes are
  // written as %XX, so distinct names never share a file.
  QByteArray encoded;
  for (const char c : name.toUtf8()) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '/' || byte == '%' || byte < 0x20 || byte == 0x7f)
      encoded += '%' + QByteArray::number(byte, 16).rightJustified(2, '0').toUpper();
    else
      encoded += c;
  }
  return QStringLiteral("tarvel-instance.") + QFile::decodeName(encoded);
}

tInstanceObject::tInstanceObject(const QString &folder, const QString &name) {
  int folderFd;
  do {
    folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (folderFd < 0 && errno == EINTR);
  if (folderFd < 0) return;
  Take(folderFd, name);
  ::close(folderFd);
}

tInstanceObject::tInstanceObject(int folderFd, const QString &name) {
  Take(folderFd, name);
}

void tInstanceObject::Take(int folderFd, const QString &name) {
  if (name.isEmpty()) return;
  const QByteArray file = QFile::encodeName(FileName(name));
  do {
    fd_ = ::openat(folderFd, file.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) return;
  struct stat status;
  if (::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::getuid()) {
    int result;
    do {
      result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
      outcome_ = ioCreated;
      return;
    }
    if (errno == EWOULDBLOCK) outcome_ = ioExisted;
  }
  ::close(fd_);
  fd_ = -1;
}

tInstanceObject::~tInstanceObject() {
  if (fd_ >= 0) ::close(fd_);
}
