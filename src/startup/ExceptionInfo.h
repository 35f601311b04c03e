// What the exception handler needs to know of a caught exception.
#pragma once

#include <QString>
#include <exception>

struct tExceptionInfo {
  QString className;                  // readable type name, e.g. "EAbort", "std::runtime_error"
  QString message;                    // the exception's text; empty when it has none
  const void *raiseAddress = nullptr; // throw site of the program's own exceptions, else none
  bool silent = false;                // the silent abort: neither logged nor shown
};

tExceptionInfo DescribeException(std::exception_ptr exception);
