/*
 * Records the caller's code address as the throw site, and keeps the message both as a QString and
 * as UTF-8 text for what().
 */
#include "startup/Exception.h"

const void *CodeAddressHere() {
  return __builtin_extract_return_addr(__builtin_return_address(0));
}

Exception::Exception(const QString &message, const void *raiseAddress)
    : message_(message), utf8_(message.toStdString()), raiseAddress_(raiseAddress) {}
