// Tells when the system says that the network may be back, so that a download waiting to
// continue tries at once instead of at its next pause: GLib's network monitor (from netlink,
// so it works without NetworkManager and inside a network namespace) reports a change with
// the network available, or NetworkManager (through QNetworkInformation) reports the
// machine online. Both are heard on the thread that made the watch, from its event loop.
#pragma once

#include <QMetaObject>
#include <functional>

class tNetworkReturn {
public:
  explicit tNetworkReturn(std::function<void()> back);
  ~tNetworkReturn();
  tNetworkReturn(const tNetworkReturn &) = delete;
  tNetworkReturn &operator=(const tNetworkReturn &) = delete;

private:
  static void OnChanged(void *monitor, int available, void *self);

  std::function<void()> back_;
  void *monitor_ = nullptr; // GNetworkMonitor, one reference held
  unsigned long handler_ = 0;
  QMetaObject::Connection reachability_;
};
