#include "platform/EndSignals.h"

#include <QCoreApplication>
#include <QEvent>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's writing end for the handler; -1 when no object listens.
volatile sig_atomic_t writeEnd = -1;
std::array<struct sigaction, kSignals.size()> formerActions;

extern "C" void OnEndSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  if (writeEnd >= 0 && ::write(writeEnd, &number, 1) < 0) {
    // A full pipe holds requests to end already: nothing is lost.
  }
  errno = saved;
}

} // namespace

tEndSignals::tEndSignals(QObject *parent) : QObject(parent) {
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) == 0) {
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &tEndSignals::Drain);
    writeEnd = pipe_[1];
    struct sigaction action = {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i)
      ::sigaction(kSignals[i], &action, &formerActions[i]);
  }
  if (QCoreApplication *application = QCoreApplication::instance())
    application->installEventFilter(this);
}

tEndSignals::~tEndSignals() {
  if (pipe_[0] < 0) return;
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    ::sigaction(kSignals[i], &formerActions[i], nullptr);
  writeEnd = -1;
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

bool tEndSignals::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
  emit Received(0);
  return true;
}

void tEndSignals::Drain() {
  unsigned char numbers[16];
  ssize_t got;
  while ((got = ::read(pipe_[0], numbers, sizeof numbers)) > 0)
    for (ssize_t i = 0; i < got; ++i)
      emit Received(numbers[i]);
}
