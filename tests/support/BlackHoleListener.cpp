#include "support/BlackHoleListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Connections that fill the queue: the kernel keeps one more than the backlog of 0, a few
// more make sure. They connect without blocking; those beyond the queue simply stay pending.
constexpr int kFillers = 4;

} // namespace

BlackHoleListener::BlackHoleListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
      ::listen(fd_, 0) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
    if (fd_ >= 0) ::close(fd_);
    throw std::runtime_error("BlackHoleListener: no listening socket");
  }
  port_ = ntohs(address.sin_port);
  for (int i = 0; i < kFillers; ++i) {
    const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (filler < 0) break;
    fillers_.push_back(filler);
    if (::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS)
      break;
    // The first ones complete at once; wait a moment for each so the queue is full for sure.
    pollfd ready{filler, POLLOUT, 0};
    ::poll(&ready, 1, 100);
  }
}

BlackHoleListener::~BlackHoleListener() {
  for (const int filler : fillers_)
    ::close(filler);
  ::close(fd_);
}

QString BlackHoleListener::Url(const QByteArray &path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(QString::fromUtf8(path));
}
