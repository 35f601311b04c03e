// The requests to end the program that come from outside it: SIGTERM, SIGINT and SIGHUP (a
// logout, `kill`, Ctrl-C in the terminal, a closed terminal), and the application's Quit
// event, which Qt sends when the desktop session ends. Each becomes one Received() from the
// event loop, so that a running transfer can stop and clean up before the program exits.
//
// The signal handler only writes the signal's number into a pipe; the pipe's reading end is
// watched by a QSocketNotifier, and everything else happens on the event loop.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

class tEndSignals : public QObject {
  Q_OBJECT
public:
  // Installs the handlers for the three signals and watches the application object for its
  // Quit event. One object at a time; the destructor puts the former handlers back.
  explicit tEndSignals(QObject *parent = nullptr);
  ~tEndSignals() override;

signals:
  // signal is the signal's number, 0 for the session's end.
  void Received(int signal);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Drain();

  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};
