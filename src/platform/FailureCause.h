// Why a step of a download failed, as a value that a message can name: the server's answer,
// the certificate's problem, the name that did not resolve, the bound that ran out, the disk.
// libcurl's result codes are turned into causes here, in one table; the words for each cause
// live with the text tables.
#pragma once

#include <QString>
#include <curl/curl.h>

enum class tCauseKind {
  None,                  // no failure, or none that can be named
  HttpStatus,            // the final answer's status is an error: status, detail = reason
  Unauthorized,          // 401: the server asks for a user name and password
  ProxyAuth,             // 407: the proxy asks for a user name and password
  ProxyStatus,           // the proxy refused the tunnel: status, detail = reason
  ProxyNotFound,         // the proxy's name did not resolve: detail = libcurl's text
  RedirectWithoutTarget, // a final redirection without a Location: status, detail = reason
  TooManyRedirects,      // the redirections went on past the limit
  CertExpired,           // detail = the last day it was valid (YYYY-MM-DD)
  CertNotYetValid,       // detail = the first day it is valid (YYYY-MM-DD)
  CertSelfSigned,        // a certificate nobody vouches for
  CertUnknownAuthority,  // issued by an authority this machine does not trust
  CertWrongHost,         // detail = the names the certificate is for
  TlsFailed,             // any other failure of the secure connection: detail = libcurl's text
  NameNotResolved,       // detail = the host name
  ConnectionRefused,     // nothing listens on the server's port
  Unreachable,           // detail = the system's text (no route, network down)
  NoAnswer,              // the connection closed before any answer
  TimedOut,              // no answer within seconds
  Stalled,               // the server sent nothing for seconds in the middle of the body
  CutShort,              // the connection broke before the body was complete
  GaveUp,                // a broken connection did not come back within seconds
  RangeMismatch,         // the server sent another part of the body than the one asked for
  DiskFull,              // detail = the system's text
  NotWritable,           // the folder or the file may not be written: detail = the system's text
  WriteFailed,           // any other error of the file: detail = the system's text
  Other,                 // detail = libcurl's own text
};

struct tFailureCause {
  tCauseKind kind = tCauseKind::None;
  long status = 0;  // the HTTP status of HttpStatus, ProxyStatus, RedirectWithoutTarget
  QString detail{}; // see tCauseKind
  long seconds = 0; // the bound of TimedOut, Stalled and GaveUp

  explicit operator bool() const { return kind != tCauseKind::None; }
  bool operator==(const tFailureCause &) const = default;
};

// What a failed transfer left to read in libcurl and in the certificate check.
struct tCurlFailure {
  CURLcode code = CURLE_OK;
  long osError = 0;      // CURLINFO_OS_ERRNO
  long verifyResult = 0; // CURLINFO_SSL_VERIFYRESULT (OpenSSL's X509_V_ERR_*)
  long connectCode = 0;  // CURLINFO_HTTP_CONNECTCODE: the proxy's answer to CONNECT
  bool answered = false; // the final answer's headers had come
  QString host;          // the host of the last address asked
  QString errorText;     // libcurl's error buffer
  long timeoutSeconds = 0; // libcurl's own connection bound
  // The certificate that failed (tCertificateWatch).
  QString validFrom, validUntil, certificateNames;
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
