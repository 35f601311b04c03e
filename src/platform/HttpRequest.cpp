#include "platform/HttpRequest.h"

#include "platform/CertificateWatch.h"
#include "platform/CurlHandles.h"
#include "platform/CurlLoop.h"
#include "platform/ProxyResolver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <exception>
#include <fcntl.h>
#include <string_view>

namespace {

// libcurl's receive buffer: large reads keep loopback transfers as fast as the curl tool.
constexpr long kReceiveBufferSize = 1024 * 1024;
using tClock = std::chrono::steady_clock;

// The address as libcurl accepts it: bytes that may not stand raw in a URL (blanks,
// controls, non-ASCII) are percent-encoded; everything else stays as typed.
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

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
    s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
    s.remove_suffix(1);
  return s;
}

// A Content-Length value: decimal digits only, no overflow.
std::optional<std::uint64_t> ParseLength(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// The reason phrase of a status line: "Not Found" of "HTTP/1.1 404 Not Found".
QString ReasonOf(std::string_view statusLine) {
  const std::size_t code = statusLine.find(' ');
  if (code == std::string_view::npos) return {};
  const std::size_t reason = statusLine.find(' ', code + 1);
  if (reason == std::string_view::npos) return {};
  const std::string_view text = Trimmed(statusLine.substr(reason + 1));
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// Every connection's socket closes on exec: a program started while a transfer runs (the
// About window's browser or mail program) must not hold the connection open after we close it.
int CloseOnExec(void *, curl_socket_t socket, curlsocktype) {
  const int flags = ::fcntl(socket, F_GETFD);
  if (flags >= 0) ::fcntl(socket, F_SETFD, flags | FD_CLOEXEC);
  return CURL_SOCKOPT_OK;
}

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
      GiveUp(tHttpEnd::TimedOut, {tCauseKind::TimedOut, 0, {}, WholeSeconds(limitTimer.interval())});
    });
    QObject::connect(&answerTimer, &QTimer::timeout, [this] {
      GiveUp(tHttpEnd::Failed,
             {tCauseKind::TimedOut, 0, {}, WholeSeconds(long(responseTimeout.count()))});
    });
    QObject::connect(&silenceTimer, &QTimer::timeout, [this] { CheckSilence(); });
  }

  // Ends queued for delivery hold this weakly: once the request is gone they are dropped.
  const std::shared_ptr<tImpl *> self = std::make_shared<tImpl *>(this);
  tHandlers handlers;
  std::shared_ptr<tCurlLoop> loop; // while a transfer runs
  std::unique_ptr<tTransfer> transfer;
  unsigned generation = 0; // counts the starts: an end queued for an earlier one is dropped

  // The answer whose headers are being received.
  QString reason; // its reason phrase
  bool sawLocation = false;
  bool chunked = false;
  std::optional<std::uint64_t> length;

  // The final answer: its status code (0 until its headers are complete) and length.
  long statusCode = 0;
  QString statusReason;
  std::optional<std::uint64_t> declaredLength;
  std::uint64_t received = 0; // body bytes handed to the data handler

  // The proxy decision while it runs, and the proxies of the choice not tried yet.
  std::unique_ptr<tProxyLookup> proxyLookup;
  QStringList proxiesLeft;
  QByteArray proxy; // the one in use; empty: direct, or libcurl's choice from the environment
  bool environmentProxy = true;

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
  std::chrono::steady_clock::time_point lastData{};

  static size_t OnHeader(char *data, size_t, size_t size, void *self) {
    return static_cast<tImpl *>(self)->Header(std::string_view(data, size)) ? size : 0;
  }

  static size_t OnWrite(char *data, size_t, size_t size, void *self) {
    return static_cast<tImpl *>(self)->Write(data, size) ? size : 0;
  }

  static int OnConnected(void *self, char *, char *, int, int) {
    auto *d = static_cast<tImpl *>(self);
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
    line = Trimmed(line);
    if (line.substr(0, 5) == "HTTP/") { // status line of a new answer
      reason = ReasonOf(line);
      sawLocation = false;
      chunked = false;
      length.reset();
      return true;
    }
    if (line.empty()) return HeadersEnded();
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    const std::string_view name = Trimmed(line.substr(0, colon));
    const std::string_view value = Trimmed(line.substr(colon + 1));
    if (EqualsNoCase(name, "location")) {
      sawLocation = !value.empty();
    } else if (EqualsNoCase(name, "content-length")) {
      length = ParseLength(value);
    } else if (EqualsNoCase(name, "transfer-encoding")) {
      const QByteArray lower = QByteArray(value.data(), value.size()).toLower();
      chunked = lower.contains("chunked");
    }
    return true;
  }

  // The end of one answer's headers; the final answer's go to the headers handler.
  bool HeadersEnded() {
    long code = 0;
    curl_easy_getinfo(transfer->easy.get(), CURLINFO_RESPONSE_CODE, &code);
    if (code < 200) return true; // an interim answer; the real one follows
    // A redirection with a Location is followed by libcurl, so it is not final.
    if (code >= 300 && code < 400 && code != 304 && sawLocation) return true;
    statusCode = code;
    statusReason = reason;
    // 204 and 304 have no body by definition, whatever Content-Length they carry.
    if (code == 204 || code == 304)
      declaredLength = 0;
    else
      declaredLength = chunked ? std::nullopt : length;
    limitTimer.stop();
    answerTimer.stop();
    if (silenceLimit) {
      lastData = std::chrono::steady_clock::now();
      silenceTimer.start(*silenceLimit);
    }
    return !handlers.headers || CallHandler(handlers.headers);
  }

  bool Write(const char *data, size_t size) {
    if (declined) return false;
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
    tHttpEnd end = tHttpEnd::Complete;
    cause = CauseOfStatus(statusCode, statusReason);
    if (declined) {
      end = tHttpEnd::Declined;
    } else if (!CurlOk(result)) {
      end = tHttpEnd::Failed;
      cause = CauseOfCurlFailure(FailureFacts(result));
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
    f.answered = statusCode != 0;
    f.errorText = QString::fromUtf8(errorText).trimmed();
    f.timeoutSeconds = connectSeconds;
    const tCertificateFacts &certificate = certificates.Facts();
    f.validFrom = certificate.validFrom;
    f.validUntil = certificate.validUntil;
    f.certificateNames = certificate.names;
    return f;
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
    proxyLookup.reset();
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
    sawLocation = chunked = declined = false;
    length.reset();
    declaredLength.reset();
    statusCode = 0;
    reason.clear();
    statusReason.clear();
    received = 0;
    handlerError = endError = nullptr;
    cause = {};
    errorText[0] = '\0';
    certificates.Clear();
  }

  // The proxy decision for url: at once where the session has no desktop settings (libcurl
  // reads the variables), else from a lookup off the GUI thread, within the request's limit.
  bool Send(const QString &url) {
    environmentProxy = true;
    proxy.clear();
    proxiesLeft.clear();
    if (SessionProxySource() == tProxySource::Environment) return loop->Add(transfer->easy.get(), this);
    proxyLookup = std::make_unique<tProxyLookup>(url, [this](tProxyChoice choice) {
      proxyLookup.reset();
      if (!choice.environment) {
        environmentProxy = false;
        proxiesLeft = choice.proxies;
        // The choice's own exceptions, and no_proxy of the environment no longer.
        curl_easy_setopt(transfer->easy.get(), CURLOPT_NOPROXY, choice.noProxy.toUtf8().constData());
        UseNextProxy();
      }
      if (!loop->Add(transfer->easy.get(), this)) Finish(tHttpEnd::Failed);
    });
    return true;
  }

  // The next entry of the choice; "" makes the connection direct, the variables unheard.
  void UseNextProxy() {
    proxy = proxiesLeft.isEmpty() ? QByteArray() : proxiesLeft.takeFirst().toUtf8();
    curl_easy_setopt(transfer->easy.get(), CURLOPT_PROXY, proxy.constData());
  }

  // A proxy of the choice that cannot be reached gives way to the next entry, within the
  // same limit.
  bool TryNextProxy(CURLcode result) {
    const bool unreachable = result == CURLE_COULDNT_RESOLVE_PROXY ||
                             result == CURLE_COULDNT_CONNECT || result == CURLE_PROXY;
    if (!unreachable || proxy.isEmpty() || proxiesLeft.isEmpty() || statusCode != 0 || declined)
      return false;
    answerTimer.stop();
    sawLocation = chunked = false;
    length.reset();
    UseNextProxy();
    return loop->Add(transfer->easy.get(), this);
  }

  bool Configure(const QString &url, std::optional<std::chrono::milliseconds> waitLimit) {
    CURL *easy = transfer->easy.get();
    const QByteArray address = UrlBytes(url);
    const QByteArray caFile = CaFile().toLocal8Bit();
    bool ok = transfer->headers.Append("Cache-Control: no-cache") &&
              transfer->headers.Append("Pragma: no-cache");
    const auto set = [&](CURLoption option, auto value) {
      ok = ok && CurlOk(curl_easy_setopt(easy, option, value));
    };
    set(CURLOPT_URL, address.constData());
    set(CURLOPT_USERAGENT, kUserAgent);
    set(CURLOPT_HTTPHEADER, transfer->headers.get());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) set(CURLOPT_CAINFO, caFile.constData());
    const std::chrono::milliseconds connectLimit =
        std::min<std::chrono::milliseconds>(kConnectTimeout, waitLimit.value_or(kConnectTimeout));
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectLimit.count()));
    connectSeconds = WholeSeconds(static_cast<long>(connectLimit.count()));
    // Giving up on a request whose name lookup still runs must not wait for the lookup: the
    // lookup thread is left to end on its own.
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L); // a proxy's CONNECT answer is not ours
    // The cookie engine, in memory for this request alone: a cookie that one hop of a
    // redirect chain sets goes with the next hop. No file is read or written.
    set(CURLOPT_COOKIEFILE, "");
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_SOCKOPTFUNCTION, &CloseOnExec);
    // A large receive buffer: each readiness of the socket drains what it holds, so the
    // event loop turns once per buffer, not once per packet.
    set(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
    set(CURLOPT_HEADERFUNCTION, &tImpl::OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void *>(this));
    set(CURLOPT_WRITEFUNCTION, &tImpl::OnWrite);
    set(CURLOPT_WRITEDATA, static_cast<void *>(this));
    set(CURLOPT_PREREQFUNCTION, &tImpl::OnConnected);
    set(CURLOPT_PREREQDATA, static_cast<void *>(this));
    set(CURLOPT_ERRORBUFFER, errorText);
    certificates.Attach(easy);
    return ok;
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
      !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
    return false;
  d.transfer = std::make_unique<tTransfer>();
  d.loop = tCurlLoop::Shared();
  if (!d.transfer->easy || !d.Configure(url, limit) || !d.Send(url)) {
    d.Reset();
    return false;
  }
  if (limit) d.limitTimer.start(*limit);
  return true;
}

void tHttpRequest::SetResponseTimeout(std::chrono::milliseconds timeout) {
  impl_->responseTimeout = timeout;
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

bool tHttpRequest::ThroughProxy() const {
  if (!impl_->environmentProxy) return !impl_->proxy.isEmpty();
  for (const char *name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    if (!qEnvironmentVariableIsEmpty(name)) return true;
  return false;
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
