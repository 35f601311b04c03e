// The program's own exception types. Each one records the code address of its
// throw site, which the exception log writes beside the message.
#pragma once

#include <QString>
#include <exception>
#include <string>

// The address of the code that called this function: used as a default argument
// it names the place of the throw expression.
[[gnu::noinline]] const void *CodeAddressHere();

class Exception : public std::exception {
public:
  explicit Exception(const QString &message, const void *raiseAddress = CodeAddressHere());

  const QString &Message() const { return message_; }
  const void *RaiseAddress() const { return raiseAddress_; }
  const char *what() const noexcept override { return utf8_.c_str(); }

private:
  QString message_;
  std::string utf8_;
  const void *raiseAddress_;
};

// The silent abort: it ends the handler it was thrown in and is dropped without
// a log record and without a message.
class EAbort : public Exception {
public:
  explicit EAbort(const QString &message = QStringLiteral("Operation aborted"),
                  const void *raiseAddress = CodeAddressHere())
      : Exception(message, raiseAddress) {}
};
