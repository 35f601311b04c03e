#include "platform/EasySetup.h"

#include <fcntl.h>

namespace {

// libcurl's receive buffer: large reads keep loopback transfers as fast as the curl tool.
constexpr long kReceiveBufferSize = 1024 * 1024;

// Every connection's socket closes on exec: a program started while a transfer runs (the
// About window's browser or mail program) must not hold the connection open after we close it.
int CloseOnExec(void *, curl_socket_t socket, curlsocktype) {
  const int flags = ::fcntl(socket, F_GETFD);
  if (flags >= 0) ::fcntl(socket, F_SETFD, flags | FD_CLOEXEC);
  return CURL_SOCKOPT_OK;
}

} // namespace

QByteArray UrlBytes(const QString &url) {
  QByteArray bytes;
  for (const char c : url.toUtf8()) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) {
      bytes += '%';
      bytes += QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
    } else {
      bytes += c;
    }
  }
  return bytes;
}

bool SetUpEasy(CURL *easy, tCurlHeaderList &headers, const tEasySetup &setup) {
  const QByteArray address = UrlBytes(setup.url);
  const QByteArray caFile = setup.caFile.toLocal8Bit();
  bool ok = headers.Append("Cache-Control: no-cache") && headers.Append("Pragma: no-cache");
  if (setup.range) {
    QByteArray range = "Range: bytes=" + QByteArray::number(qulonglong(setup.range->from)) + '-';
    if (setup.range->last) range += QByteArray::number(qulonglong(*setup.range->last));
    ok = ok && headers.Append(range.constData());
    if (!setup.range->validator.isEmpty()) {
      const QByteArray ifRange = "If-Range: " + setup.range->validator;
      ok = ok && headers.Append(ifRange.constData());
    }
  }
  const auto set = [&](CURLoption option, auto value) {
    ok = ok && CurlOk(curl_easy_setopt(easy, option, value));
  };
  set(CURLOPT_URL, address.constData());
  set(CURLOPT_USERAGENT, kUserAgent);
  set(CURLOPT_HTTPHEADER, headers.get());
  set(CURLOPT_HTTPGET, 1L);
  // Redirects are the request's to follow, hop by hop (each hop has its own proxy).
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.isEmpty()) set(CURLOPT_CAINFO, caFile.constData());
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(setup.connectLimit.count()));
  // Giving up on a request whose name lookup still runs must not wait for the lookup: the
  // lookup thread is left to end on its own.
  set(CURLOPT_QUICK_EXIT, 1L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L); // a proxy's CONNECT answer is not ours
  // The cookie engine, in memory for this request alone: a cookie that one hop of a
  // redirect chain sets goes with the next hop. No file is read or written.
  set(CURLOPT_COOKIEFILE, "");
  for (const QByteArray &cookie : setup.cookies) set(CURLOPT_COOKIELIST, cookie.constData());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_SOCKOPTFUNCTION, &CloseOnExec);
  // A large receive buffer: each readiness of the socket drains what it holds, so the
  // event loop turns once per buffer, not once per packet.
  set(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  set(CURLOPT_HEADERFUNCTION, setup.header);
  set(CURLOPT_HEADERDATA, setup.self);
  set(CURLOPT_WRITEFUNCTION, setup.write);
  set(CURLOPT_WRITEDATA, setup.self);
  set(CURLOPT_PREREQFUNCTION, setup.prereq);
  set(CURLOPT_PREREQDATA, setup.self);
  set(CURLOPT_ERRORBUFFER, setup.errorBuffer);
  return ok;
}
