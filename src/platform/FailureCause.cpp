#include "platform/FailureCause.h"

#include <cerrno>
#include <cstring>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

namespace {

// The reason phrases of the answers a download meets most, for answers that carry none.
QString StandardReason(long status) {
  struct tReason {
    long status;
    const char *reason;
  };
  static constexpr tReason kReasons[] = {
      {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"},
      {303, "See Other"}, {305, "Use Proxy"}, {307, "Temporary Redirect"},
      {308, "Permanent Redirect"}, {400, "Bad Request"}, {401, "Unauthorized"},
      {402, "Payment Required"}, {403, "Forbidden"}, {404, "Not Found"},
      {405, "Method Not Allowed"}, {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"},
      {410, "Gone"}, {416, "Range Not Satisfiable"}, {429, "Too Many Requests"},
      {451, "Unavailable For Legal Reasons"}, {500, "Internal Server Error"},
      {501, "Not Implemented"}, {502, "Bad Gateway"}, {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
  };
  for (const tReason &r : kReasons)
    if (r.status == status) return QString::fromLatin1(r.reason);
  return {};
}

// A reason phrase as the server sent it, fit to stand in a message: printable characters
// only, and not a page long.
QString CleanReason(const QString &reason) {
  constexpr qsizetype kLongest = 60;
  QString clean;
  for (const QChar c : reason)
    if (c.isPrint()) clean += c;
  clean = clean.simplified();
  if (clean.size() > kLongest) clean = clean.left(kLongest - 1) + QChar(0x2026);
  return clean;
}

QString SystemText(long error) {
  return QString::fromLocal8Bit(std::strerror(static_cast<int>(error)));
}

// A handshake that failed before any certificate was judged: a server that answered in plain
// text, one that chose a protocol older than TLS 1.2 or offers nothing safe enough, or another
// failure.
tFailureCause HandshakeCause(const tCurlFailure &f) {
  if (f.plainAnswer) return {tCauseKind::TlsNotSpoken};
  if (f.serverVersion != 0 && f.serverVersion < TLS1_2_VERSION) return {tCauseKind::TlsTooOld};
  switch (f.alert) {
  case SSL_AD_PROTOCOL_VERSION:
  case SSL_AD_INSUFFICIENT_SECURITY:
  case SSL_AD_HANDSHAKE_FAILURE:
    return {tCauseKind::TlsTooOld};
  default:
    return {tCauseKind::TlsFailed};
  }
}

// A certificate that did not pass, by OpenSSL's verification result.
tFailureCause CertificateCause(const tCurlFailure &f) {
  switch (f.verifyResult) {
  case X509_V_OK: // the chain is good: libcurl's own check of the host name failed
  case X509_V_ERR_HOSTNAME_MISMATCH:
  case X509_V_ERR_IP_ADDRESS_MISMATCH:
    return {tCauseKind::CertWrongHost, 0, f.certificateNames};
  case X509_V_ERR_CERT_HAS_EXPIRED:
    return {tCauseKind::CertExpired, 0, f.validUntil};
  case X509_V_ERR_CERT_NOT_YET_VALID:
    return {tCauseKind::CertNotYetValid, 0, f.validFrom};
  case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
  case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    return {tCauseKind::CertSelfSigned};
  case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
  case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
  case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    return {tCauseKind::CertUnknownAuthority};
  case X509_V_ERR_EE_KEY_TOO_SMALL:
  case X509_V_ERR_CA_KEY_TOO_SMALL:
  case X509_V_ERR_CA_MD_TOO_WEAK:
    return {tCauseKind::TlsTooOld};
  default:
    // No certificate of the chain failed OpenSSL's check, yet one was seen: the check that
    // failed is libcurl's own, of the host name.
    if (f.validUntil.isEmpty() && !f.certificateNames.isEmpty())
      return {tCauseKind::CertWrongHost, 0, f.certificateNames};
    return HandshakeCause(f);
  }
}

// The cause when a proxy is in use and the failure is the proxy's; None when it is not.
tFailureCause ProxyCause(const tCurlFailure &f) {
  const auto proxy = [&f](tCauseKind kind, const QString &detail = {}, long seconds = 0) {
    return tFailureCause{kind, 0, detail, seconds, f.proxy};
  };
  if (f.proxyMalformed && !f.connected) return proxy(tCauseKind::ProxyMalformed);
  switch (f.code) {
  case CURLE_COULDNT_RESOLVE_PROXY:
    return proxy(tCauseKind::ProxyNotFound);
  case CURLE_COULDNT_CONNECT:
    if (f.osError != 0 && f.osError != ECONNREFUSED)
      return proxy(tCauseKind::ProxyUnreachable, SystemText(f.osError));
    return proxy(tCauseKind::ProxyRefused);
  case CURLE_OPERATION_TIMEDOUT:
    if (f.connected) return {};
    return proxy(tCauseKind::ProxyTimedOut, {}, f.timeoutSeconds);
  case CURLE_PROXY:
    switch (f.proxyError) {
    case CURLPX_RESOLVE_HOST:
      return {tCauseKind::NameNotResolved, 0, f.host};
    case CURLPX_REPLY_CONNECTION_REFUSED:
      return {tCauseKind::ConnectionRefused};
    case CURLPX_NO_AUTH:
    case CURLPX_RECV_AUTH:
    case CURLPX_SEND_AUTH:
    case CURLPX_USER_REJECTED:
      return proxy(tCauseKind::ProxyAuth);
    default:
      return proxy(tCauseKind::ProxyFailed);
    }
  default:
    return {};
  }
}

} // namespace

tFailureCause CauseOfStatus(long status, const QString &reason) {
  if (status < 300 || status == 304) return {};
  QString words = CleanReason(reason);
  if (words.isEmpty()) words = StandardReason(status);
  if (status == 401) return {tCauseKind::Unauthorized, status, words};
  if (status == 407) return {tCauseKind::ProxyAuth, status, words};
  if (status < 400) return {tCauseKind::RedirectWithoutTarget, status, words};
  return {tCauseKind::HttpStatus, status, words};
}

tFailureCause CauseOfCurlFailure(const tCurlFailure &f) {
  // The one table from libcurl's codes to causes; the codes that need a closer look at what
  // libcurl saw are told apart below.
  struct tRow {
    CURLcode code;
    tCauseKind kind;
  };
  static constexpr tRow kTable[] = {
      {CURLE_COULDNT_RESOLVE_HOST, tCauseKind::NameNotResolved},
      {CURLE_COULDNT_RESOLVE_PROXY, tCauseKind::ProxyNotFound},
      {CURLE_COULDNT_CONNECT, tCauseKind::ConnectionRefused},
      {CURLE_OPERATION_TIMEDOUT, tCauseKind::TimedOut},
      {CURLE_TOO_MANY_REDIRECTS, tCauseKind::TooManyRedirects},
      {CURLE_PEER_FAILED_VERIFICATION, tCauseKind::CertUnknownAuthority},
      {CURLE_SSL_CONNECT_ERROR, tCauseKind::TlsFailed},
      {CURLE_SSL_CERTPROBLEM, tCauseKind::TlsFailed},
      {CURLE_SSL_CIPHER, tCauseKind::TlsFailed},
      {CURLE_GOT_NOTHING, tCauseKind::NoAnswer},
      {CURLE_PARTIAL_FILE, tCauseKind::CutShort},
      {CURLE_RECV_ERROR, tCauseKind::CutShort},
      {CURLE_SEND_ERROR, tCauseKind::CutShort},
      {CURLE_HTTP2, tCauseKind::CutShort},
      {CURLE_HTTP2_STREAM, tCauseKind::CutShort},
      {CURLE_URL_MALFORMAT, tCauseKind::BadAddress},
      {CURLE_UNSUPPORTED_PROTOCOL, tCauseKind::BadAddress},
  };
  tCauseKind kind = tCauseKind::Other;
  for (const tRow &row : kTable)
    if (row.code == f.code) kind = row.kind;

  // A proxy that answered CONNECT with an error: libcurl reports a failed receive.
  if (f.connectCode >= 300 && !f.answered) {
    tFailureCause proxy = CauseOfStatus(f.connectCode, {});
    if (proxy.kind != tCauseKind::ProxyAuth) proxy.kind = tCauseKind::ProxyStatus;
    proxy.proxy = f.proxy;
    return proxy;
  }
  if (!f.proxy.isEmpty() || f.proxyMalformed)
    if (const tFailureCause proxy = ProxyCause(f)) return proxy;
  switch (kind) {
  case tCauseKind::NameNotResolved:
    return {kind, 0, f.host};
  case tCauseKind::ConnectionRefused:
    if (f.osError != 0 && f.osError != ECONNREFUSED)
      return {tCauseKind::Unreachable, 0, SystemText(f.osError)};
    return {kind};
  case tCauseKind::TimedOut:
    return {kind, 0, {}, f.timeoutSeconds};
  case tCauseKind::CertUnknownAuthority:
    return CertificateCause(f);
  case tCauseKind::TlsFailed:
    return HandshakeCause(f);
  case tCauseKind::CutShort:
    return {f.answered ? kind : tCauseKind::NoAnswer};
  case tCauseKind::Other:
    return {kind, static_cast<long>(f.code)};
  default:
    return {kind};
  }
}

tFailureCause CauseOfFileError(int error) {
  const QString text = SystemText(error);
  switch (error) {
  case ENOSPC:
  case EDQUOT:
    return {tCauseKind::DiskFull, 0, text};
  case EACCES:
  case EPERM:
  case EROFS:
    return {tCauseKind::NotWritable, 0, text};
  default:
    return {tCauseKind::WriteFailed, 0, text};
  }
}

long WholeSeconds(long milliseconds) {
  return (milliseconds + 999) / 1000;
}

bool IsConnectionCause(tCauseKind kind) {
  switch (kind) {
  case tCauseKind::CutShort:
  case tCauseKind::NoAnswer:
  case tCauseKind::Stalled:
  case tCauseKind::TimedOut:
  case tCauseKind::Unreachable:
  case tCauseKind::ConnectionRefused:
  case tCauseKind::NameNotResolved:
  // A proxy on the way that went away, or is not back yet.
  case tCauseKind::ProxyNotFound:
  case tCauseKind::ProxyRefused:
  case tCauseKind::ProxyUnreachable:
  case tCauseKind::ProxyTimedOut:
    return true;
  default:
    return false;
  }
}
