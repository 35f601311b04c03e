#include "platform/HttpRequest.h"

#include "platform/CertificateWatch.h"
#include "platform/CurlHandles.h"
#include "platform/CurlLoop.h"
#include "platform/ProxyAddress.h"
#include "platform/ProxyPlan.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>

namespace {

// libcurl's own words for a failure go here as debug output, never into a message:
// QT_LOGGING_RULES "tarvel.network.debug=true" shows them.
Q_LOGGING_CATEGORY(lcNetwork, "tarvel.network", QtInfoMsg)

QString &CaFile() {
  static QString path;
  return path;
}

// The handles of one transfer. The easy handle goes before the header list it points to.
struct tTransfer {
  tCurlHeaderList headers;
  tCurlEasy easy;
};

} // namespace

struct tHttpRequest::tImpl : tCurlClient {
  tImpl() {
    // The limits are promises: a coarse timer could end a wait up to 5 % early.
    for (QTimer *timer : {&limitTimer, &answerTimer, &silenceTimer}) {
      timer->setSingleShot(true);
      timer->setTimerType(Qt::PreciseTimer);
    }
    QObject::connect(&limitTimer, &QTimer::timeout, [this] {
      GiveUp(tHttpEnd::TimedOut, TimedOut(limitTimer.interval()));
    });
    QObject::connect(&answerTimer, &QTimer::timeout, [this] {
      GiveUp(tHttpEnd::Failed, TimedOut(long(responseTimeout.count())));
    });
    QObject::connect(&silenceTimer, &QTimer::timeout, [this] { CheckSilence(); });
  }

  // Ends queued for delivery hold this weakly: once the request is gone they are dropped.
  const std::shared_ptr<tImpl *> self = std::make_shared<tImpl *>(this);
  tHandlers handlers;
  std::shared_ptr<tCurlLoop> loop; // while a transfer runs
  std::unique_ptr<tTransfer> transfer;
  unsigned generation = 0; // counts the starts: an end queued for an earlier one is dropped

  // The answer whose headers are being received, then the final answer's: its status code
  // (0 until its headers are complete) and length.
  tAnswerHeaders answer;
  tAnswerHeaders finalAnswer;
  long statusCode = 0;
  std::optional<std::uint64_t> declaredLength;
  std::uint64_t received = 0; // body bytes handed to the data handler

  tProxyPlan proxyPlan;
  std::optional<tRangeRequest> range; // for the next start
  QList<QByteArray> sendCookies;      // for the next start
  QList<QByteArray> cookies;          // held when the final answer came
  // Redirects are followed here, hop by hop, so that each hop gets the proxy its own
  // address gets; the easy handle stays, and with it the cookies the hops set.
  QString address;        // the address of the hop under way
  bool redirected = false; // the hop's answer is a redirection with a Location
  bool connected = false;  // the hop's connection stands (to the proxy, when there is one)
  long hops = 0;           // redirections followed so far

  bool declined = false;            // a handler did not want the rest
  std::exception_ptr handlerError;  // what a handler threw inside libcurl
  std::exception_ptr endError;      // the same, for the End that reports it

  // Why the request failed, from what libcurl, the certificate and the limits tell.
  tFailureCause cause;
  char errorText[CURL_ERROR_SIZE] = {};
  tCertificateWatch certificates;
  long connectSeconds = 0; // libcurl's own bound on a connection

  // The limits: the whole wait for the final headers, the wait for them once connected,
  // and the silence within the body.
  QTimer limitTimer;
  QTimer answerTimer;
  QTimer silenceTimer;
  std::optional<std::chrono::milliseconds> silenceLimit;
  std::chrono::milliseconds responseTimeout = kResponseTimeout;
  std::chrono::milliseconds connectTimeout = kConnectTimeout;
  std::chrono::steady_clock::time_point lastData{};

  static size_t OnHeader(char *data, size_t, size_t size, void *self) {
    return static_cast<tImpl *>(self)->Header(std::string_view(data, size)) ? size : 0;
  }

  static size_t OnWrite(char *data, size_t, size_t size, void *self) {
    return static_cast<tImpl *>(self)->Write(data, size) ? size : 0;
  }

  static int OnConnected(void *self, char *, char *, int, int) {
    auto *d = static_cast<tImpl *>(self);
    d->connected = true;
    // The answer may take responseTimeout from the moment the first connection stands.
    if (d->statusCode == 0 && !d->answerTimer.isActive())
      d->answerTimer.start(d->responseTimeout);
    return CURL_PREREQFUNC_OK;
  }

  // A handler's call inside libcurl: what it throws is kept for the end, and ends the
  // transfer, since it must not pass through libcurl.
  template <typename tCall> bool CallHandler(const tCall &call) {
    try {
      if (!call()) declined = true;
    } catch (...) {
      handlerError = std::current_exception();
      declined = true;
    }
    return !declined;
  }

  bool Header(std::string_view line) {
    if (statusCode != 0) return true; // trailers of a chunked body
    return answer.Take(line) != tAnswerHeaders::tLine::End || HeadersEnded();
  }

  // The end of one answer's headers; the final answer's go to the headers handler.
  bool HeadersEnded() {
    long code = 0;
    curl_easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &code);
    if (code < 200) return true; // an interim answer; the real one follows
    // A redirection with a Location is followed, so it is not final.
    if (code >= 300 && code < 400 && code != 304 && answer.HasLocation()) {
      redirected = true;
      return true;
    }
    statusCode = code;
    finalAnswer = answer;
    ReadCookies();
    // 204 and 304 have no body by definition, whatever Content-Length they carry.
    if (code == 204 || code == 304)
      declaredLength = 0;
    else
      declaredLength = answer.Chunked() ? std::nullopt : answer.Length();
    limitTimer.stop();
    answerTimer.stop();
    if (silenceLimit) {
      lastData = std::chrono::steady_clock::now();
      silenceTimer.start(*silenceLimit);
    }
    return !handlers.headers || CallHandler(handlers.headers);
  }

  void ReadCookies() {
    cookies.clear();
    curl_slist *list = nullptr;
    if (!CurlOk(curl_easy_getinfo(transfer->easy.get(), CURLINFO_COOKIELIST, &list))) return;
    for (const curl_slist *item = list; item; item = item->next) cookies.append(item->data);
    curl_slist_free_all(list);
  }

  bool Write(const char *data, size_t size) {
    if (declined) return false;
    if (statusCode == 0) return true; // the page of a redirection: not the body asked for
    received += size;
    if (silenceLimit) lastData = std::chrono::steady_clock::now();
    return !handlers.data || CallHandler([&] { return handlers.data(data, size); });
  }

  void CheckSilence() {
    const auto silent = std::chrono::steady_clock::now() - lastData;
    if (silent >= *silenceLimit)
      GiveUp(tHttpEnd::Stalled,
             {tCauseKind::Stalled, 0, {}, WholeSeconds(long(silenceLimit->count()))});
    else
      silenceTimer.start(std::chrono::ceil<std::chrono::milliseconds>(*silenceLimit - silent));
  }

  // libcurl has finished the transfer.
  void TransferDone(CURLcode result) override {
    if (TryNextProxy(result)) return;
    // A redirection's headers are all it takes: the page that came with it, whole or not,
    // is not the body asked for.
    if (redirected && !declined) return Redirect();
    tHttpEnd end = tHttpEnd::Complete;
    cause = CauseOfStatus(statusCode, finalAnswer.Reason());
    if (cause.kind == tCauseKind::ProxyAuth) cause.proxy = proxyPlan.ProxyName();
    if (declined) {
      end = tHttpEnd::Declined;
    } else if (!CurlOk(result)) {
      end = tHttpEnd::Failed;
      const tCurlFailure facts = FailureFacts(result);
      Log(facts);
      cause = CauseOfCurlFailure(facts);
    } else if (statusCode == 0) {
      end = tHttpEnd::Failed;
      cause = {tCauseKind::NoAnswer};
    } else if (declaredLength && received != *declaredLength) {
      end = tHttpEnd::Failed; // the body ended short of (or beyond) its declared length
      cause = {tCauseKind::CutShort};
    }
    Finish(end);
  }

  // What libcurl saw of a transfer that it ended with result.
  tCurlFailure FailureFacts(CURLcode result) const {
    CURL *easy = transfer->easy.get();
    tCurlFailure f;
    f.code = result;
    curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &f.osError);
    curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &f.verifyResult);
    curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &f.connectCode);
    const char *url = nullptr;
    if (CurlOk(curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url)) && url)
      f.host = QUrl(QString::fromUtf8(url)).host();
    curl_easy_getinfo(easy, CURLINFO_PROXY_ERROR, &f.proxyError);
    f.answered = statusCode != 0;
    f.connected = Connected();
    f.errorText = QString::fromUtf8(errorText).trimmed();
    f.proxy = proxyPlan.ProxyName();
    f.proxyMalformed = !proxyPlan.ProxyReadable();
    f.timeoutSeconds = connectSeconds;
    const tCertificateFacts &certificate = certificates.Facts();
    f.validFrom = certificate.validFrom;
    f.validUntil = certificate.validUntil;
    f.certificateNames = certificate.names;
    f.plainAnswer = certificate.plainAnswer;
    f.alert = certificate.alert;
    f.serverVersion = certificate.serverVersion;
    return f;
  }

  // Whether a connection stands or stood on this hop (to the proxy, when there is one): the
  // request went out on it, or libcurl counts the time its connecting took.
  bool Connected() const {
    curl_off_t connectTime = 0;
    curl_easy_getinfo(transfer->easy.get(), CURLINFO_CONNECT_TIME_T, &connectTime);
    return connected || connectTime > 0;
  }

  // A wait that ran out: the proxy's when no connection to it ever stood.
  tFailureCause TimedOut(long milliseconds) const {
    const long seconds = WholeSeconds(milliseconds);
    if (proxyPlan.ThroughProxy() && transfer && !Connected())
      return {tCauseKind::ProxyTimedOut, 0, {}, seconds, proxyPlan.ProxyName()};
    return {tCauseKind::TimedOut, 0, {}, seconds};
  }

  // libcurl's own account of a failure, for whoever reads the debug output: without the
  // user and password of the address or the proxy.
  void Log(const tCurlFailure &f) const {
    const QStringList secrets{address, proxyPlan.ProxyAddress()};
    qCDebug(lcNetwork).noquote() << "request to" << WithoutCredentials(address, secrets)
                                << "failed: libcurl" << int(f.code)
                                << WithoutCredentials(f.errorText, secrets);
  }

  // The answer was a redirection: the next hop, through the proxy its address gets.
  void Redirect() {
    CURL *easy = transfer->easy.get();
    const char *next = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next);
    const QString url = next ? QString::fromUtf8(next) : QString();
    const QString scheme = QUrl(url).scheme().toLower();
    if (hops == kMaxRedirects) {
      cause = {tCauseKind::TooManyRedirects};
    } else if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
      cause = {tCauseKind::RedirectNotWeb};
    } else {
      ++hops;
      if (CurlOk(curl_easy_setopt(easy, CURLOPT_URL, next)) && Send(url)) return;
    }
    Finish(tHttpEnd::Failed);
  }

  // Ends the transfer from the event loop (a limit ran out).
  void GiveUp(tHttpEnd end, const tFailureCause &why) {
    if (!transfer) return;
    cause = why;
    Finish(end);
  }

  // Lets go of the transfer and hands its end to the end handler from the event loop, so
  // that the handler may open dialogs or start the next request. A handler's exception
  // goes with the end, never in place of it.
  void Finish(tHttpEnd end) {
    StopTransfer();
    const unsigned started = generation;
    std::exception_ptr error = std::exchange(handlerError, nullptr);
    if (error) end = tHttpEnd::HandlerFailed;
    // Delivered through the application object, not the request: the handler may destroy
    // the request, which must not happen inside an event delivered to the request itself.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive = std::weak_ptr<tImpl *>(self), started, end, error] {
          const std::shared_ptr<tImpl *> living = alive.lock();
          if (!living) return; // the request is gone
          tImpl &d = **living;
          if (started != d.generation) return; // closed or started again meanwhile
          ++d.generation;
          d.endError = error;
          // A copy: the handler may destroy the request, and with it the handlers.
          if (const std::function<void(tHttpEnd)> handler = d.handlers.end) handler(end);
        },
        Qt::QueuedConnection);
  }

  void StopTransfer() {
    proxyPlan.Cancel();
    limitTimer.stop();
    answerTimer.stop();
    silenceTimer.stop();
    if (transfer && loop) loop->Remove(transfer->easy.get());
    transfer.reset();
    loop.reset();
  }

  void Reset() {
    StopTransfer();
    ++generation;
    declined = false;
    answer.Clear();
    finalAnswer.Clear();
    redirected = false;
    hops = 0;
    declaredLength.reset();
    cookies.clear();
    statusCode = 0;
    received = 0;
    handlerError = endError = nullptr;
    cause = {};
    errorText[0] = '\0';
    certificates.Clear();
  }

  // Sends the hop to url once its proxy is decided: at once where the session has no
  // desktop settings, else from a lookup off the GUI thread, within the request's limit.
  // False, with the cause, when it cannot go.
  bool Send(const QString &url) {
    CURL *easy = transfer->easy.get();
    address = url;
    redirected = connected = false;
    answer.Clear();
    certificates.Clear();
    switch (proxyPlan.Lookup(easy, url, [this, easy] {
      if (!loop->Add(easy, this)) Finish(tHttpEnd::Failed);
    })) {
    case tProxyPlan::tStart::Decided:
      return loop->Add(easy, this);
    case tProxyPlan::tStart::Waiting:
      return true;
    case tProxyPlan::tStart::Failed:
      break;
    }
    cause = {tCauseKind::StartFailed, 0,
             QString::fromLocal8Bit(std::strerror(proxyPlan.StartError()))};
    return false;
  }

  // A proxy of the choice that cannot be reached gives way to the next entry, within the
  // same limit.
  bool TryNextProxy(CURLcode result) {
    if (statusCode != 0 || declined || !proxyPlan.Next(transfer->easy.get(), result)) return false;
    answerTimer.stop();
    answer.Clear();
    return loop->Add(transfer->easy.get(), this);
  }

  bool Configure(const QString &url, std::optional<std::chrono::milliseconds> waitLimit) {
    tEasySetup setup;
    setup.url = url;
    setup.connectLimit = std::min<std::chrono::milliseconds>(connectTimeout,
                                                             waitLimit.value_or(connectTimeout));
    connectSeconds = WholeSeconds(static_cast<long>(setup.connectLimit.count()));
    setup.caFile = CaFile();
    setup.range = range;
    setup.cookies = sendCookies;
    setup.header = &tImpl::OnHeader;
    setup.write = &tImpl::OnWrite;
    setup.prereq = &tImpl::OnConnected;
    setup.self = this;
    setup.errorBuffer = errorText;
    if (!SetUpEasy(transfer->easy.get(), transfer->headers, setup)) return false;
    certificates.Attach(transfer->easy.get());
    return true;
  }
};

tHttpRequest::tHttpRequest() : impl_(std::make_unique<tImpl>()) {}

tHttpRequest::~tHttpRequest() {
  impl_->StopTransfer();
}

void tHttpRequest::SetHandlers(tHandlers handlers) {
  impl_->handlers = std::move(handlers);
}

bool tHttpRequest::Start(const QString &url, std::optional<std::chrono::milliseconds> limit) {
  tImpl &d = *impl_;
  d.Reset();
  // libcurl would guess "http" for an address without a scheme; such an address is no
  // complete address here, and its check must fail.
  if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
      !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
    d.cause = {tCauseKind::BadAddress};
    return false;
  }
  d.transfer = std::make_unique<tTransfer>();
  d.loop = tCurlLoop::Shared();
  if (!d.transfer->easy || !d.Configure(url, limit) || !d.Send(url)) {
    const tFailureCause why = d.cause;
    d.Reset();
    d.cause = why;
    return false;
  }
  if (limit) d.limitTimer.start(*limit);
  return true;
}

void tHttpRequest::SetResponseTimeout(std::chrono::milliseconds timeout) {
  impl_->responseTimeout = timeout;
}

void tHttpRequest::SetConnectTimeout(std::chrono::milliseconds timeout) {
  impl_->connectTimeout = timeout;
}

void tHttpRequest::SetRange(std::optional<tRangeRequest> range) {
  impl_->range = std::move(range);
}

void tHttpRequest::SetSilenceLimit(std::optional<std::chrono::milliseconds> limit) {
  impl_->silenceLimit = limit;
}

void tHttpRequest::Close() {
  impl_->Reset();
}

bool tHttpRequest::IsRunning() const {
  return impl_->transfer != nullptr;
}

QString tHttpRequest::StatusText() const {
  return impl_->statusCode ? QString::number(impl_->statusCode) : QString();
}

long tHttpRequest::StatusCode() const {
  return impl_->statusCode;
}

std::optional<std::uint64_t> tHttpRequest::DeclaredLength() const {
  return impl_->declaredLength;
}

const tAnswerHeaders &tHttpRequest::Answer() const {
  return impl_->finalAnswer;
}

bool tHttpRequest::ThroughProxy() const {
  return impl_->proxyPlan.ThroughProxy();
}

void tHttpRequest::SetCookies(QList<QByteArray> cookies) {
  impl_->sendCookies = std::move(cookies);
}

QString tHttpRequest::FinalUrl() const {
  return impl_->address;
}

const QList<QByteArray> &tHttpRequest::Cookies() const {
  return impl_->cookies;
}

std::uint64_t tHttpRequest::Received() const {
  return impl_->received;
}

const tFailureCause &tHttpRequest::Cause() const {
  return impl_->cause;
}

std::exception_ptr tHttpRequest::HandlerError() const {
  return impl_->endError;
}

void tHttpRequest::SetCaFile(const QString &path) {
  CaFile() = path;
}
