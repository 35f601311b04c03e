#include "platform/InstanceObject.h"

#include <cerrno>
#include <cstring>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

tInstanceObject::tInstanceObject(const QString &name) {
  // Abstract address: a leading NUL byte, then the name; it is not a file.
  const QByteArray key = "tarvel-instance." + QByteArray::number(::getuid()) + '.' + name.toUtf8();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.isEmpty() || key.size() + 1 > qsizetype(sizeof address.sun_path)) return;
  std::memcpy(address.sun_path + 1, key.constData(), size_t(key.size()));
  const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(key.size()));

  fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  if (::bind(fd_, reinterpret_cast<const sockaddr *>(&address), length) == 0) {
    outcome_ = ioCreated;
    return;
  }
  outcome_ = errno == EADDRINUSE ? ioExisted : ioFailed;
  ::close(fd_);
  fd_ = -1;
}

tInstanceObject::~tInstanceObject() {
  if (fd_ >= 0) ::close(fd_);
}
