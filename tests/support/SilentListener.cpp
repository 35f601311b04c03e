/*
 * Opens a TCP socket listening on a free loopback port, for requests that must wait; the
 * constructor closes its descriptor and throws on any failure, and the destructor closes the
 * descriptor.
 */
#include "support/SilentListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

SilentListener::SilentListener(int backlog) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Port zero after value-initialising lets bind pick a free port, which getsockname then reads
  // back into this same address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      ::listen(fd_, backlog) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("SilentListener: no listening socket");
  }
  port_ = ntohs(address.sin_port);
}

SilentListener::~SilentListener() {
  ::close(fd_);
}

QString SilentListener::Url(const QByteArray &path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromUtf8(path));
}
