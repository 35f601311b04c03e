#include "platform/PartFile.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace {

// How many numbered names are tried before the target is written directly.
constexpr int kPartNames = 100;

int OpenRetrying(const QByteArray &path, int flags) {
  int fd;
  do {
    fd = ::open(path.constData(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

} // namespace

QString PartFileName(const QString &fileName, int number, std::size_t nameLimit) {
  const QString suffix =
      number == 0 ? QStringLiteral(".part") : QStringLiteral(".%1.part").arg(number);
  QString base = fileName;
  while (!base.isEmpty() &&
         static_cast<std::size_t>(QFile::encodeName(base + suffix).size()) > nameLimit) {
    base.chop(1);
    if (!base.isEmpty() && base.back().isHighSurrogate()) base.chop(1);
  }
  return base + suffix;
}

tPartFile::~tPartFile() {
  if (!settled_)
    Discard();
  else
    Close();
}

bool tPartFile::Open(const QString &target) {
  if (!settled_) Discard();
  Close();
  target_ = target;
  temporary_.clear();
  ours_ = false;
  written_ = 0;
  error_ = 0;
  if (target.isEmpty()) return false;
  settled_ = false;

  const QByteArray targetName = QFile::encodeName(target);
  struct stat existing;
  const bool exists = ::lstat(targetName.constData(), &existing) == 0;
  // A device, a FIFO or a link is written as it is: a rename would put a plain file in
  // its place.
  if (!exists || S_ISREG(existing.st_mode)) {
    const QFileInfo info(target);
    const QByteArray folder = QFile::encodeName(info.path());
    long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (limit <= 0) limit = 255;
    for (int number = 0; number < kPartNames; ++number) {
      const QString path =
          info.path() + QLatin1Char('/') +
          PartFileName(info.fileName(), number, static_cast<std::size_t>(limit));
      fd_ = OpenRetrying(QFile::encodeName(path), O_WRONLY | O_CREAT | O_EXCL);
      if (fd_ >= 0) {
        // The finished file takes the place of the one it replaces with that file's mode.
        if (exists) ::fchmod(fd_, existing.st_mode & 0777);
        temporary_ = path;
        ours_ = true;
        return true;
      }
      if (errno == EEXIST) continue;
      // Only a folder closed to us makes the target itself the place to write; any other
      // failure (a full disk, no such folder) would empty the user's file for nothing.
      if (errno != EACCES && errno != EPERM) {
        error_ = errno;
        settled_ = true;
        return false;
      }
      break;
    }
  }

  // Read and write: a FIFO opened so does not wait for a reader.
  fd_ = OpenRetrying(targetName, O_RDWR | O_CREAT | O_TRUNC);
  if (fd_ < 0) {
    error_ = errno;
    settled_ = true;
    return false;
  }
  struct stat opened;
  ours_ = ::fstat(fd_, &opened) == 0 && S_ISREG(opened.st_mode);
  return true;
}

bool tPartFile::WriteAll(const char *data, std::size_t size) {
  if (fd_ < 0) return false;
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (written == 0) { // no progress: a failed write, never a spin
      error_ = EIO;
      return false;
    }
    written_ += static_cast<std::uint64_t>(written);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool tPartFile::WriteAt(std::uint64_t offset, const char *data, std::size_t size) {
  if (fd_ < 0) return false;
  if (!ours_) {
    if (offset == written_) return WriteAll(data, size);
    error_ = ESPIPE;
    return false;
  }
  while (size > 0) {
    const ssize_t written = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (written == 0) {
      error_ = EIO;
      return false;
    }
    written_ += static_cast<std::uint64_t>(written);
    offset += static_cast<std::uint64_t>(written);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool tPartFile::Reserve(std::uint64_t length) {
  if (fd_ < 0 || !ours_ || length == 0) return true;
  // In memory (tmpfs) a reservation zeroes every page first (0.1 s a GiB): there the free
  // room is asked instead.
  struct statfs system;
  if (::fstatfs(fd_, &system) == 0 && system.f_type == TMPFS_MAGIC) {
    if (static_cast<std::uint64_t>(system.f_bavail) * static_cast<std::uint64_t>(system.f_bsize) >=
        length)
      return true;
    error_ = ENOSPC;
    return false;
  }
  int result;
  do {
    // The file takes its whole size at once; a stopped download cuts it back (Truncate).
    result = ::fallocate(fd_, 0, 0, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  if (result == 0) return true;
  // Only a disk (or a quota, or a size limit) without room is worth failing for; a file
  // system without reservations (FAT, NFS of old) simply goes without.
  if (errno != ENOSPC && errno != EDQUOT && errno != EFBIG) return true;
  error_ = errno;
  return false;
}

void tPartFile::Truncate(std::uint64_t length) {
  if (fd_ < 0 || !ours_) return;
  struct stat info;
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::uint64_t>(info.st_size) > length)
    (void)::ftruncate(fd_, static_cast<off_t>(length));
}

bool tPartFile::Restart() {
  if (fd_ < 0) return false;
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
    error_ = errno;
    return false;
  }
  written_ = 0;
  return true;
}

bool tPartFile::Close() {
  if (fd_ < 0) return true;
  // After close() fails the descriptor is gone all the same: never close it twice.
  const int result = ::close(std::exchange(fd_, -1));
  if (result == 0 || errno == EINTR) return true;
  error_ = errno;
  return false;
}

bool tPartFile::RenameOverTarget() {
  if (::rename(QFile::encodeName(temporary_).constData(),
               QFile::encodeName(target_).constData()) != 0) {
    error_ = errno;
    return false;
  }
  temporary_.clear();
  return true;
}

bool tPartFile::Commit() {
  if (settled_) return false;
  if (!Close()) return false;
  if (IsTemporary() && !RenameOverTarget()) return false;
  settled_ = true;
  return true;
}

bool tPartFile::Keep() {
  if (settled_) return false;
  Close();
  // Should the rename fail, the data the user chose to keep stays under the temporary name.
  settled_ = true;
  return !IsTemporary() || RenameOverTarget();
}

void tPartFile::Discard() {
  Close();
  if (settled_) return;
  if (IsTemporary())
    ::unlink(QFile::encodeName(temporary_).constData());
  else if (ours_)
    ::unlink(QFile::encodeName(target_).constData());
  temporary_.clear();
  settled_ = true;
}
