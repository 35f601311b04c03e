// A port on 127.0.0.1 that takes connections but never answers: it listens and nobody
// accepts, so the kernel completes the connection and the request waits forever.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class SilentListener {
public:
  // backlog: how many connections the kernel completes and queues before it drops more.
  explicit SilentListener(int backlog = 16);
  ~SilentListener();
  SilentListener(const SilentListener &) = delete;
  SilentListener &operator=(const SilentListener &) = delete;

  // "http://127.0.0.1:<port><path>".
  QString Url(const QByteArray &path = "/") const;
  std::uint16_t Port() const { return port_; }

private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};
