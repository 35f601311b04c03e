// A port on 127.0.0.1 whose connections go nowhere: it listens with a full accept queue and
// nobody accepts, so the kernel drops every new connection attempt without an answer, as a
// firewall that drops packets does. A client's connect waits until its own time-out.
#pragma once

#include "support/SilentListener.h"

#include <QByteArray>
#include <QString>
#include <vector>

class BlackHoleListener {
public:
  BlackHoleListener();
  ~BlackHoleListener();
  BlackHoleListener(const BlackHoleListener &) = delete;
  BlackHoleListener &operator=(const BlackHoleListener &) = delete;

  // "http://127.0.0.1:<port><path>".
  QString Url(const QByteArray &path = "/") const { return listener_.Url(path); }

private:
  SilentListener listener_{0}; // a queue of one, which the fillers take
  std::vector<int> fillers_;   // the connections that fill the accept queue
};
