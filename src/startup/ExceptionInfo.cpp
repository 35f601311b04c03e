/*
 * Builds tExceptionInfo by rethrowing the exception and catching its types from most to least
 * specific.
 */
#include "startup/ExceptionInfo.h"

#include "startup/Exception.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

// The demangled type name of the exception being handled; call inside a catch.
static QString CurrentExceptionClassName() {
  // Gives the type of the exception currently being handled, or null when none is.
  const std::type_info *type = abi::__cxa_current_exception_type();
  if (type == nullptr) return QStringLiteral("unknown");
  int status = 0;
  char *readable = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
  // Falls back to the raw type name when demangling fails; free accepts the null pointer left in
  // that case.
  const QString name = QString::fromUtf8(status == 0 && readable ? readable : type->name());
  std::free(readable);
  return name;
}

tExceptionInfo DescribeException(std::exception_ptr exception) {
  tExceptionInfo info;
  // A null pointer gives the default info: no class name, no message, not silent.
  if (!exception) return info;
  try {
    std::rethrow_exception(exception);
  } catch (const EAbort &) {
    info.className = CurrentExceptionClassName();
    info.silent = true;
  } catch (const Exception &e) {
    info.className = CurrentExceptionClassName();
    info.message = e.Message();
    info.raiseAddress = e.RaiseAddress();
  } catch (const std::exception &e) {
    info.className = CurrentExceptionClassName();
    info.message = QString::fromUtf8(e.what());
  } catch (...) {
    info.className = CurrentExceptionClassName();
  }
  return info;
}
