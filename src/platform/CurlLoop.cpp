#include "platform/CurlLoop.h"

#include <QSocketNotifier>

namespace {

std::weak_ptr<tCurlLoop> &SharedLoop() {
  static std::weak_ptr<tCurlLoop> loop;
  return loop;
}

// A notifier that is no longer wanted: it may be the one whose signal runs right now, so it
// stops watching at once and is deleted once control is back in the event loop.
void Retire(std::unique_ptr<QSocketNotifier> &notifier) {
  if (!notifier) return;
  notifier->setEnabled(false);
  notifier.release()->deleteLater();
}

} // namespace

std::shared_ptr<tCurlLoop> tCurlLoop::Shared() {
  std::shared_ptr<tCurlLoop> loop = SharedLoop().lock();
  if (!loop) {
    loop = std::make_shared<tCurlLoop>();
    SharedLoop() = loop;
  }
  return loop;
}

tCurlLoop::tCurlLoop() {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { Action(CURL_SOCKET_TIMEOUT, 0); });
  CURLM *multi = multi_.get();
  if (!multi) return;
  curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &tCurlLoop::OnSocket);
  curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, static_cast<void *>(this));
  curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &tCurlLoop::OnTimer);
  curl_multi_setopt(multi, CURLMOPT_TIMERDATA, static_cast<void *>(this));
}

tCurlLoop::~tCurlLoop() {
  // The multi handle is cleaned up after the members below it are gone; from here on it
  // must not call back into them.
  if (CURLM *multi = multi_.get()) {
    for (const auto &[easy, client] : clients_)
      curl_multi_remove_handle(multi, easy);
    curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, nullptr);
  }
  for (auto &[socket, watch] : watches_) {
    Retire(watch.read);
    Retire(watch.write);
  }
}

bool tCurlLoop::Add(CURL *easy, tCurlClient *client) {
  if (!multi_ || !easy) return false;
  clients_[easy] = client;
  if (curl_multi_add_handle(multi_.get(), easy) != CURLM_OK) {
    clients_.erase(easy);
    return false;
  }
  return true; // libcurl asks for its timer now; the transfer starts from the event loop
}

void tCurlLoop::Remove(CURL *easy) {
  if (clients_.erase(easy) == 0) return;
  curl_multi_remove_handle(multi_.get(), easy);
}

int tCurlLoop::OnSocket(CURL *, curl_socket_t socket, int what, void *self, void *) {
  auto *loop = static_cast<tCurlLoop *>(self);
  if (what == CURL_POLL_REMOVE)
    loop->Unwatch(socket);
  else
    loop->Watch(socket, what);
  return 0;
}

int tCurlLoop::OnTimer(CURLM *, long milliseconds, void *self) {
  auto *loop = static_cast<tCurlLoop *>(self);
  if (milliseconds < 0)
    loop->timer_.stop();
  else
    loop->timer_.start(static_cast<int>(milliseconds));
  return 0;
}

void tCurlLoop::Watch(curl_socket_t socket, int what) {
  tWatch &watch = watches_[socket];
  const auto want = [&](std::unique_ptr<QSocketNotifier> &notifier, QSocketNotifier::Type type,
                        int event, bool wanted) {
    if (!wanted) {
      if (notifier) notifier->setEnabled(false);
      return;
    }
    if (!notifier) {
      notifier = std::make_unique<QSocketNotifier>(socket, type);
      connect(notifier.get(), &QSocketNotifier::activated, this,
              [this, socket, event] { Action(socket, event); });
    }
    notifier->setEnabled(true);
  };
  want(watch.read, QSocketNotifier::Read, CURL_CSELECT_IN, what & CURL_POLL_IN);
  want(watch.write, QSocketNotifier::Write, CURL_CSELECT_OUT, what & CURL_POLL_OUT);
}

void tCurlLoop::Unwatch(curl_socket_t socket) {
  const auto found = watches_.find(socket);
  if (found == watches_.end()) return;
  Retire(found->second.read);
  Retire(found->second.write);
  watches_.erase(found);
}

void tCurlLoop::Action(curl_socket_t socket, int events) {
  // A client may let go of the last request while it hears of its end.
  const std::shared_ptr<tCurlLoop> keep = shared_from_this();
  int running = 0;
  curl_multi_socket_action(multi_.get(), socket, events, &running);
  HandOutFinished();
}

void tCurlLoop::HandOutFinished() {
  int left = 0;
  while (CURLMsg *message = curl_multi_info_read(multi_.get(), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    const auto found = clients_.find(message->easy_handle);
    if (found == clients_.end()) continue;
    tCurlClient *client = found->second;
    const CURLcode result = message->data.result;
    Remove(message->easy_handle);
    client->TransferDone(result);
  }
}
