#include "transfer/FailureText.h"

#include "language/TextPairs.h"

namespace {

// "404 Not Found", or the number alone when no reason is known.
QString StatusWords(const tFailureCause &cause) {
  const QString number = QString::number(cause.status);
  return cause.detail.isEmpty() ? number : number + QLatin1Char(' ') + cause.detail;
}

// "15 seconds"; in Russian the word after 1, 21, 31... differs from the others.
QString SecondsWords(long seconds) {
  const bool one = interfaceLanguage == lnRussian ? seconds % 10 == 1 && seconds % 100 != 11
                                                  : seconds == 1;
  return Text(one ? txtSecond : txtSeconds).arg(seconds);
}

// "10 minutes" for a whole number of minutes, else the seconds.
QString DurationWords(long seconds) {
  if (seconds < 60 || seconds % 60 != 0) return SecondsWords(seconds);
  const long minutes = seconds / 60;
  const bool one = interfaceLanguage == lnRussian ? minutes % 10 == 1 && minutes % 100 != 11
                                                  : minutes == 1;
  return Text(one ? txtMinute : txtMinutes).arg(minutes);
}

// A proxy's failure with the proxy's host and port (and more words for %2); a proxy whose
// name is not known leaves no gap in the sentence.
QString ProxyWords(const tTextPair &pair, const tFailureCause &cause) {
  return Text(pair).arg(cause.proxy).simplified();
}
QString ProxyWords(const tTextPair &pair, const tFailureCause &cause, const QString &more) {
  return Text(pair).arg(cause.proxy, more).simplified();
}

} // namespace

QString FailureText(const tFailureCause &cause) {
  const auto with = [&cause](const tTextPair &pair) { return Text(pair).arg(cause.detail); };
  switch (cause.kind) {
  case tCauseKind::None:
    return {};
  case tCauseKind::HttpStatus:
    return Text(txtCauseStatus).arg(StatusWords(cause));
  case tCauseKind::Unauthorized:
    return Text(txtCauseUnauthorized);
  case tCauseKind::ProxyAuth:
    return ProxyWords(txtCauseProxyAuth, cause);
  case tCauseKind::ProxyStatus:
    return ProxyWords(txtCauseProxyStatus, cause, StatusWords(cause));
  case tCauseKind::ProxyNotFound:
    return ProxyWords(txtCauseProxyNotFound, cause);
  case tCauseKind::ProxyMalformed:
    return ProxyWords(txtCauseProxyMalformed, cause);
  case tCauseKind::ProxyRefused:
    return ProxyWords(txtCauseProxyRefused, cause);
  case tCauseKind::ProxyUnreachable:
    return ProxyWords(txtCauseProxyUnreachable, cause, cause.detail);
  case tCauseKind::ProxyTimedOut:
    return ProxyWords(txtCauseProxyTimedOut, cause, SecondsWords(cause.seconds));
  case tCauseKind::ProxyFailed:
    return ProxyWords(txtCauseProxyFailed, cause);
  case tCauseKind::RedirectWithoutTarget:
    return Text(txtCauseRedirectWithoutTarget).arg(StatusWords(cause));
  case tCauseKind::TooManyRedirects:
    return Text(txtCauseTooManyRedirects);
  case tCauseKind::RedirectNotWeb:
    return Text(txtCauseRedirectNotWeb);
  case tCauseKind::CertExpired:
    return with(txtCauseCertExpired);
  case tCauseKind::CertNotYetValid:
    return with(txtCauseCertNotYetValid);
  case tCauseKind::CertSelfSigned:
    return Text(txtCauseCertSelfSigned);
  case tCauseKind::CertUnknownAuthority:
    return Text(txtCauseCertUnknownAuthority);
  case tCauseKind::CertWrongHost:
    return with(txtCauseCertWrongHost);
  case tCauseKind::TlsNotSpoken:
    return Text(txtCauseTlsNotSpoken);
  case tCauseKind::TlsTooOld:
    return Text(txtCauseTlsTooOld);
  case tCauseKind::TlsFailed:
    return Text(txtCauseTlsFailed);
  case tCauseKind::NameNotResolved:
    return with(txtCauseNameNotResolved);
  case tCauseKind::ConnectionRefused:
    return Text(txtCauseConnectionRefused);
  case tCauseKind::Unreachable:
    return with(txtCauseUnreachable);
  case tCauseKind::NoAnswer:
    return Text(txtCauseNoAnswer);
  case tCauseKind::TimedOut:
    return Text(txtCauseTimedOut).arg(SecondsWords(cause.seconds));
  case tCauseKind::Stalled:
    return Text(txtCauseStalled).arg(SecondsWords(cause.seconds));
  case tCauseKind::CutShort:
    return Text(txtCauseCutShort);
  case tCauseKind::GaveUp:
    return Text(txtCauseGaveUp).arg(DurationWords(cause.seconds));
  case tCauseKind::RangeMismatch:
    return Text(txtCauseRangeMismatch);
  case tCauseKind::BadAddress:
    return Text(txtCauseBadAddress);
  case tCauseKind::StartFailed:
    return with(txtCauseStartFailed);
  case tCauseKind::DiskFull:
    return with(txtCauseDiskFull);
  case tCauseKind::NotWritable:
    return with(txtCauseNotWritable);
  case tCauseKind::WriteFailed:
    return with(txtCauseWriteFailed);
  case tCauseKind::Other:
    // What went wrong is libcurl's to say, in its own words, in the debug output; the
    // message quotes only its number.
    return cause.status ? Text(txtCauseOther).arg(cause.status) : Text(txtCauseUnknown);
  }
  return {};
}

QString WithCause(const QString &message, const tFailureCause &cause) {
  // The cause carries outside text (a server's reason phrase, a host, a file error); the
  // message dialog reads "&" as an access-key mark, so each one is doubled to stand as itself.
  QString why = FailureText(cause);
  why.replace(QLatin1Char('&'), QLatin1String("&&"));
  return why.isEmpty() ? message : message + QLatin1Char('\n') + why;
}
