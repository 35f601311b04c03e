// A per-user named system object that marks a running program. The kernel
// removes it when the holding process ends, however it ends: it is an
// abstract-namespace Unix socket whose name carries the user id and the given
// name, so no file is left behind after a crash.
#pragma once

#include <QString>

class tInstanceObject {
public:
  enum tOutcome { ioCreated, ioExisted, ioFailed };

  // Creates the object under name, or finds that it exists already.
  explicit tInstanceObject(const QString &name);
  ~tInstanceObject();
  tInstanceObject(const tInstanceObject &) = delete;
  tInstanceObject &operator=(const tInstanceObject &) = delete;

  tOutcome Outcome() const { return outcome_; }

private:
  int fd_ = -1;
  tOutcome outcome_ = ioFailed;
};
