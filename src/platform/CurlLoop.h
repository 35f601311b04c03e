// The one libcurl multi handle of the program, driven by Qt's event loop: every socket that
// libcurl watches gets a QSocketNotifier, its timer a single-shot QTimer, and both call
// curl_multi_socket_action. So whatever event loop runs (the main one, a modal dialog's, a
// local one that waits for a result), the requests move on; nothing polls.
//
// Requests share the loop while any of them lives (Shared); the loop, its multi handle and
// its notifiers go with the last request. Everything runs on the thread that made it.
#pragma once

#include "platform/CurlHandles.h"

#include <QObject>
#include <QTimer>
#include <map>
#include <memory>

class QSocketNotifier;

// What the loop tells a request whose transfer libcurl has finished.
class tCurlClient {
public:
  virtual ~tCurlClient() = default;
  // Called from the event loop, outside every libcurl call: the easy handle may be removed.
  virtual void TransferDone(CURLcode result) = 0;
};

class tCurlLoop : public QObject, public std::enable_shared_from_this<tCurlLoop> {
public:
  // The loop of the running requests, made when there is none.
  static std::shared_ptr<tCurlLoop> Shared();

  tCurlLoop();
  ~tCurlLoop() override;
  tCurlLoop(const tCurlLoop &) = delete;
  tCurlLoop &operator=(const tCurlLoop &) = delete;

  // Starts the easy handle's transfer; client hears of its end. False when libcurl refuses.
  bool Add(CURL *easy, tCurlClient *client);
  // Takes the easy handle out (the transfer ends without TransferDone). Not from inside a
  // libcurl callback.
  void Remove(CURL *easy);

private:
  struct tWatch {
    std::unique_ptr<QSocketNotifier> read;
    std::unique_ptr<QSocketNotifier> write;
  };

  static int OnSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *);
  static int OnTimer(CURLM *, long milliseconds, void *self);
  void Watch(curl_socket_t socket, int what);
  void Unwatch(curl_socket_t socket);
  // Lets libcurl act on the socket (or on its time-outs), then hands out finished transfers.
  void Action(curl_socket_t socket, int events);
  void HandOutFinished();

  tCurlMulti multi_;
  QTimer timer_;
  std::map<curl_socket_t, tWatch> watches_;
  std::map<CURL *, tCurlClient *> clients_;
};
