// What libcurl reports for failures, turned into causes: the rows the loopback servers
// cannot stage (a route that is missing, a CONNECT refused, a SOCKS proxy) and the facts
// that tell the failures of a proxy and of a handshake apart.
#include "platform/FailureCause.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <utility>

namespace {

TEST(FailureCause, LibcurlFailuresByWhatLibcurlSaw) {
  // One failure per row: libcurl's code and what it saw besides.
  const auto failure = [](CURLcode code, const std::function<void(tCurlFailure &)> &more) {
    tCurlFailure f;
    f.code = code;
    more(f);
    return f;
  };
  const tCurlFailure refused =
      failure(CURLE_COULDNT_CONNECT, [](tCurlFailure &f) { f.osError = ECONNREFUSED; });
  const tCurlFailure noRoute =
      failure(CURLE_COULDNT_CONNECT, [](tCurlFailure &f) { f.osError = EHOSTUNREACH; });
  const tCurlFailure proxyAuth =
      failure(CURLE_RECV_ERROR, [](tCurlFailure &f) { f.connectCode = 407; });
  const tCurlFailure proxyRefused =
      failure(CURLE_RECV_ERROR, [](tCurlFailure &f) { f.connectCode = 403; });
  const tCurlFailure authority = failure(CURLE_PEER_FAILED_VERIFICATION,
                                         [](tCurlFailure &f) { f.verifyResult = 20; });
  const tCurlFailure cut = failure(CURLE_PARTIAL_FILE, [](tCurlFailure &f) { f.answered = true; });
  const tCurlFailure odd = failure(CURLE_BAD_CONTENT_ENCODING, [](tCurlFailure &f) {
    f.errorText = "Unrecognized content encoding type";
  });
  // The server answered a handshake in plain text, or ended it as too weak for this side.
  const tCurlFailure plain = failure(CURLE_SSL_CONNECT_ERROR, [](tCurlFailure &f) {
    f.plainAnswer = true;
    f.errorText = "OpenSSL/3.0: error:0A00010B:SSL routines::wrong version number";
  });
  const tCurlFailure oldProtocol =
      failure(CURLE_SSL_CONNECT_ERROR, [](tCurlFailure &f) { f.alert = SSL_AD_PROTOCOL_VERSION; });
  const tCurlFailure oldServer = failure(CURLE_SSL_CONNECT_ERROR, [](tCurlFailure &f) {
    f.serverVersion = TLS1_1_VERSION;
    f.alert = SSL_AD_INTERNAL_ERROR;
  });
  const tCurlFailure weakKey = failure(CURLE_PEER_FAILED_VERIFICATION,
                                       [](tCurlFailure &f) { f.verifyResult = X509_V_ERR_EE_KEY_TOO_SMALL; });
  const tCurlFailure otherTls = failure(CURLE_SSL_CONNECT_ERROR, [](tCurlFailure &) {});
  // A proxy in use: refused, no route, its name unknown, its address unreadable, silent,
  // asking for a password through CONNECT.
  const auto viaProxy = [&](CURLcode code, const std::function<void(tCurlFailure &)> &more) {
    return failure(code, [&](tCurlFailure &f) {
      f.proxy = "proxy.example:3128";
      more(f);
    });
  };
  const tCurlFailure proxyRefusedConnection =
      viaProxy(CURLE_COULDNT_CONNECT, [](tCurlFailure &f) { f.osError = ECONNREFUSED; });
  const tCurlFailure proxyNoRoute =
      viaProxy(CURLE_COULDNT_CONNECT, [](tCurlFailure &f) { f.osError = EHOSTUNREACH; });
  const tCurlFailure proxyUnknown = viaProxy(CURLE_COULDNT_RESOLVE_PROXY, [](tCurlFailure &) {});
  const tCurlFailure proxyMalformed = viaProxy(CURLE_COULDNT_RESOLVE_PROXY, [](tCurlFailure &f) {
    f.proxyMalformed = true;
  });
  const tCurlFailure proxySilent = viaProxy(CURLE_OPERATION_TIMEDOUT, [](tCurlFailure &f) {
    f.timeoutSeconds = 15;
  });
  const tCurlFailure farSilent = viaProxy(CURLE_OPERATION_TIMEDOUT, [](tCurlFailure &f) {
    f.timeoutSeconds = 15;
    f.connected = true;
  });
  const tCurlFailure proxyPassword =
      viaProxy(CURLE_RECV_ERROR, [](tCurlFailure &f) { f.connectCode = 407; });
  const QString proxy = "proxy.example:3128";
  const std::pair<tCurlFailure, tFailureCause> cases[] = {
      {refused, {tCauseKind::ConnectionRefused}},
      {noRoute, {tCauseKind::Unreachable, 0, QString::fromLocal8Bit(std::strerror(EHOSTUNREACH))}},
      {proxyAuth, {tCauseKind::ProxyAuth, 407, "Proxy Authentication Required"}},
      {proxyRefused, {tCauseKind::ProxyStatus, 403, "Forbidden"}},
      {authority, {tCauseKind::CertUnknownAuthority}},
      {cut, {tCauseKind::CutShort}},
      {odd, {tCauseKind::Other, CURLE_BAD_CONTENT_ENCODING}},
      {plain, {tCauseKind::TlsNotSpoken}},
      {oldProtocol, {tCauseKind::TlsTooOld}},
      {oldServer, {tCauseKind::TlsTooOld}},
      {weakKey, {tCauseKind::TlsTooOld}},
      {otherTls, {tCauseKind::TlsFailed}},
      {proxyRefusedConnection, {tCauseKind::ProxyRefused, 0, {}, 0, proxy}},
      {proxyNoRoute,
       {tCauseKind::ProxyUnreachable, 0, QString::fromLocal8Bit(std::strerror(EHOSTUNREACH)), 0,
        proxy}},
      {proxyUnknown, {tCauseKind::ProxyNotFound, 0, {}, 0, proxy}},
      {proxyMalformed, {tCauseKind::ProxyMalformed, 0, {}, 0, proxy}},
      {proxySilent, {tCauseKind::ProxyTimedOut, 0, {}, 15, proxy}},
      {farSilent, {tCauseKind::TimedOut, 0, {}, 15}},
      {proxyPassword, {tCauseKind::ProxyAuth, 407, "Proxy Authentication Required", 0, proxy}},
  };
  for (const auto &[row, cause] : cases) {
    SCOPED_TRACE(row.code);
    EXPECT_EQ(CauseOfCurlFailure(row), cause);
  }
  EXPECT_EQ(CauseOfStatus(404, "Nicht gefunden\r\n"),
            (tFailureCause{tCauseKind::HttpStatus, 404, "Nicht gefunden"}));
  EXPECT_EQ(CauseOfStatus(200, "OK"), tFailureCause{});
  EXPECT_EQ(CauseOfFileError(ENOSPC).kind, tCauseKind::DiskFull);
}

} // namespace
