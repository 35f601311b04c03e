#include "support/BlackHoleListener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Connections that fill the queue: the kernel keeps one more than the backlog of 0, a few
// more make sure. They connect without blocking; those beyond the queue simply stay pending.
constexpr int kFillers = 4;

} // namespace

BlackHoleListener::BlackHoleListener() {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(listener_.Port());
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
}
