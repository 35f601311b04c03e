// Why a step of a download failed, as a value that a message can name: the server's answer,
// the certificate's problem, the name that did not resolve, the proxy that failed, the bound
// that ran out, the disk. libcurl's result codes are turned into causes here, in one table;
// the words for each cause live with the text tables. libcurl's own error text is no part of
// a cause: it is jargon, and may hold a proxy's user and password.
#pragma once

#include <QString>
#include <curl/curl.h>

enum class tCauseKind {
  None,                  // no failure, or none that can be named
  HttpStatus,            // the final answer's status is an error: status, detail = reason
  Unauthorized,          // 401: the server asks for a user name and password
  RedirectWithoutTarget, // a final redirection without a Location: status, detail = reason
  TooManyRedirects,      // the redirections went on past the limit
  RedirectNotWeb,        // a redirection to an address that is not http or https
  // A proxy's failure; proxy names it as host:port.
  ProxyAuth,        // 407: the proxy asks for a user name and password
  ProxyStatus,      // the proxy refused the tunnel: status, detail = reason
  ProxyNotFound,    // the proxy's name did not resolve
  ProxyMalformed,   // the proxy's address cannot be read (proxy: what of it could be)
  ProxyRefused,     // nothing listens on the proxy's port
  ProxyUnreachable, // detail = the system's text (no route, network down)
  ProxyTimedOut,    // the proxy took no connection within seconds
  ProxyFailed,      // a SOCKS proxy could not make the connection
  // The secure connection.
  CertExpired,           // detail = the last day it was valid (YYYY-MM-DD)
  CertNotYetValid,       // detail = the first day it is valid (YYYY-MM-DD)
  CertSelfSigned,        // a certificate nobody vouches for
  CertUnknownAuthority,  // issued by an authority this machine does not trust
  CertWrongHost,         // detail = the names the certificate is for
  TlsNotSpoken,          // the server answered in plain text: no secure connection there
  TlsTooOld,             // the server offers only protocols, ciphers or keys too weak to use
  TlsFailed,             // any other failure of the secure connection
  // The server and the way to it.
  NameNotResolved,       // detail = the host name
  ConnectionRefused,     // nothing listens on the server's port
  Unreachable,           // detail = the system's text (no route, network down)
  NoAnswer,              // the connection closed before any answer
  TimedOut,              // no answer within seconds
  Stalled,               // the server sent nothing for seconds in the middle of the body
  CutShort,              // the connection broke before the body was complete
  GaveUp,                // a broken connection did not come back within seconds
  RangeMismatch,         // the server sent another part of the body than the one asked for
  // The request itself.
  BadAddress,            // the address is no http or https address libcurl can use
  StartFailed,           // the request could not start: detail = the system's text
  // The file.
  DiskFull,              // detail = the system's text
  NotWritable,           // the folder or the file may not be written: detail = the system's text
  WriteFailed,           // any other error of the file: detail = the system's text
  Other,                 // status = libcurl's result code (0: none)
};

struct tFailureCause {
  tCauseKind kind = tCauseKind::None;
  long status = 0;  // the HTTP status of HttpStatus, ProxyStatus, RedirectWithoutTarget
  QString detail{}; // see tCauseKind
  long seconds = 0; // the bound of TimedOut, ProxyTimedOut, Stalled and GaveUp
  QString proxy{};  // the proxy of a proxy's failure, host:port (never its user or password)

  explicit operator bool() const { return kind != tCauseKind::None; }
  bool operator==(const tFailureCause &) const = default;
};

// What a failed transfer left to read in libcurl and in the certificate check.
struct tCurlFailure {
  CURLcode code = CURLE_OK;
  long osError = 0;      // CURLINFO_OS_ERRNO
  long verifyResult = 0; // CURLINFO_SSL_VERIFYRESULT (OpenSSL's X509_V_ERR_*)
  long connectCode = 0;  // CURLINFO_HTTP_CONNECTCODE: the proxy's answer to CONNECT
  long proxyError = 0;   // CURLINFO_PROXY_ERROR: a SOCKS proxy's failure (CURLPX_*)
  bool answered = false; // the final answer's headers had come
  bool connected = false; // a connection stood (to the proxy, when there is one)
  QString host;          // the host of the last address asked
  QString errorText;     // libcurl's error buffer: for the debug output, never a cause's
  // The proxy in use as ProxyHostPort gives it, empty for a direct connection, and whether
  // its address could be read at all.
  QString proxy;
  bool proxyMalformed = false;
  long timeoutSeconds = 0; // libcurl's own connection bound
  // The certificate that failed and the handshake (tCertificateWatch).
  QString validFrom, validUntil, certificateNames;
  bool plainAnswer = false; // the server's first bytes were no TLS record
  int alert = 0;            // the TLS alert that ended the handshake (SSL_AD_*), 0 for none
  int serverVersion = 0;    // the protocol the server chose (TLS1_2_VERSION...), 0: none seen
};

// The cause of a transfer that libcurl ended with failure.code (not CURLE_OK).
tFailureCause CauseOfCurlFailure(const tCurlFailure &failure);
// The cause of a final answer with this status, None when it is no failure (2xx, 304).
// reason is the server's reason phrase; a standard one stands in when it gave none (HTTP/2).
tFailureCause CauseOfStatus(long status, const QString &reason);
// The cause of a failed file operation with errno error.
tFailureCause CauseOfFileError(int error);
// The bound in whole seconds, rounded up: 15000 ms gives 15.
long WholeSeconds(long milliseconds);

// Whether a transfer that failed so may go on with another request: the connection, not
// the server's answer or the disk, failed.
bool IsConnectionCause(tCauseKind kind);
